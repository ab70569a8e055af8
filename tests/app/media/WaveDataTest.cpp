/*
 * Tests for reading WAV effects and caching them. Files are either generated by MediaFolder or
 * assembled byte by byte with chunk, riffWave and formatBytes. Good files must give back their
 * format and every data byte. Each damaged file must be refused with a warning that names the game
 * path and the reason. waveFileName's mapping from key to path is checked, as is
 * SoundFXManager::loadWave's cache, which stores only successful reads under the exact key.
 */
#include "app/media/WaveData.h"

#include "app/media/MediaTestHelpers.h"
#include "app/media/SoundFXManager.h"
#include "foundation/log/Log.h"
#include "support/ByteStrings.h"

#include <gtest/gtest.h>

#include <filesystem>

using media_test::MediaFolder;
using testing_support::le16;
using testing_support::le32;
using testing_support::writeFileBytes;

namespace {

// A chunk is its id, a little-endian 32-bit size, the data, and a pad byte when the size is odd.
// The stored size excludes the pad, so 3 data bytes make a 12-byte chunk.
std::string chunk(const std::string& id, const std::string& data)
{
    return id + le32(static_cast<uint32_t>(data.size())) + data
        + (data.size() % 2 != 0 ? std::string(1, '\0') : "");
}

std::string riffWave(const std::string& chunks)
{
    // The RIFF size counts "WAVE" (4 bytes) plus the chunks, but not the 8-byte RIFF header
    // itself.
    return "RIFF" + le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

std::string formatBytes(uint16_t channels, uint16_t bits, uint32_t rate = 22050, uint16_t tag = 1)
{
    // The block size is channels times bits over 8, and the byte rate is rate times block. Stereo
    // 16-bit at 22050 gives block 4 and 88200 bytes per second. The 16-byte body has no cbSize
    // field.
    const uint16_t block = static_cast<uint16_t>(channels * bits / 8);
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * block) + le16(block) + le16(bits);
}

struct FileCase {
    const char* name;
    uint16_t channels;
    uint16_t bits;
};

void PrintTo(const FileCase& c, std::ostream* out)
{
    *out << c.name;
}

class WaveFiles : public testing::TestWithParam<FileCase> { };

// 0.1 s at 44100 Hz is 4410 frames, so stereo 16-bit (block 4) gives 17640 data bytes, all of
// which are kept in samples.
TEST_P(WaveFiles, ReadTheirFormatAndEverySample)
{
    const FileCase& file = GetParam();
    MediaFolder folder;
    folder.makeEffect("tone", 0.1, 1000.0, 0.5, file.channels, file.bits);
    WaveData record;
    ASSERT_TRUE(readWaveFile(waveFileName("tone"), record));
    EXPECT_TRUE(record.loaded);
    EXPECT_EQ(record.format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(record.format.nChannels, file.channels);
    EXPECT_EQ(record.format.wBitsPerSample, file.bits);
    EXPECT_EQ(record.format.nSamplesPerSec, 44100u);
    EXPECT_EQ(record.format.nBlockAlign, file.channels * file.bits / 8);
    EXPECT_EQ(record.dataSize, 4410u * record.format.nBlockAlign);
    EXPECT_EQ(record.samples.size(), record.dataSize);
}

INSTANTIATE_TEST_SUITE_P(WaveData, WaveFiles,
    testing::Values(FileCase { "Mono16", 1, 16 }, FileCase { "Stereo16", 2, 16 }, FileCase { "Mono8", 1, 8 }),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    std::string bytes;
    const char* reason;
};

void PrintTo(const BadCase& c, std::ostream* out)
{
    *out << c.name;
}

class BadWaveFiles : public testing::TestWithParam<BadCase> { };

TEST_P(BadWaveFiles, AreRefusedWithALogLine)
{
    const BadCase& bad = GetParam();
    MediaFolder folder;
    // The file goes into the effects folder, so waveFileName("bad") finds it.
    writeFileBytes(folder.folder().path() / "data/media/sndfx/bad.wav", bad.bytes);
    QCC::LogCapture log;
    WaveData record;
    EXPECT_FALSE(readWaveFile(waveFileName("bad"), record));
    EXPECT_FALSE(record.loaded);
    // The warning names the file by its backslash game path, not by the filesystem path used to
    // write it.
    EXPECT_TRUE(log.contains("data\\media\\sndfx\\bad.wav", "WARNING"));
    EXPECT_TRUE(log.contains(bad.reason, "WARNING")) << log.records().front().text;
}

// 100 bytes is an even size, so the data chunk has no pad byte.
const std::string kData = chunk("data", std::string(100, '\0'));

// Covered cases: ShortFormat keeps only 12 of the 16 format bytes. DataPastTheEnd declares
// 0x7FFFFFF0 bytes but holds 10, and DataCutShort declares 200 but holds 100. Tag 2 is not PCM
// (tag 1).
INSTANTIATE_TEST_SUITE_P(WaveData, BadWaveFiles,
    testing::Values(BadCase { "NotRiff", "RIFX" + le32(4) + "WAVE", "not a RIFF WAVE file" },
        BadCase { "NotWave", "RIFF" + le32(4) + "AVI ", "not a RIFF WAVE file" },
        BadCase { "NoFormat", riffWave(kData), "no \"fmt \" chunk" },
        BadCase {
            "ShortFormat", riffWave(chunk("fmt ", formatBytes(1, 16).substr(0, 12)) + kData), "too short" },
        BadCase { "NoChannels", riffWave(chunk("fmt ", formatBytes(0, 16)) + kData), "0 channels" },
        BadCase { "ManyChannels", riffWave(chunk("fmt ", formatBytes(255, 16)) + kData), "255 channels" },
        BadCase { "TwentyFourBits", riffWave(chunk("fmt ", formatBytes(1, 24)) + kData), "of 24 bits" },
        BadCase { "Compressed", riffWave(chunk("fmt ", formatBytes(1, 16, 22050, 2)) + kData), "format 2" },
        BadCase { "NoData", riffWave(chunk("fmt ", formatBytes(1, 16))), "no \"data\" chunk" },
        BadCase { "DataPastTheEnd",
            riffWave(chunk("fmt ", formatBytes(1, 16)) + "data" + le32(0x7FFFFFF0u) + std::string(10, '\0')),
            "runs past the end" },
        BadCase { "DataCutShort",
            riffWave(chunk("fmt ", formatBytes(1, 16)) + "data" + le32(200) + std::string(100, '\0')),
            "runs past the end" }),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

// After a 16-byte format chunk, cbSize is read from the next two bytes, which are 'd' (0x64) and
// 'a' (0x61) of "data". Read little-endian they make 0x6164. An empty data chunk still loads.
TEST(WaveData, AShortFormatChunkTakesItsExtraSizeFromWhatFollows)
{
    MediaFolder folder;
    writeFileBytes(folder.folder().path() / "data/media/sndfx/plain.wav",
        riffWave(chunk("fmt ", formatBytes(1, 16)) + chunk("data", "")));
    WaveData record;
    ASSERT_TRUE(readWaveFile(waveFileName("plain"), record));
    EXPECT_EQ(record.format.cbSize, 0x6164); // "da"
    EXPECT_EQ(record.dataSize, 0u);
    EXPECT_TRUE(record.loaded);
}

TEST(WaveData, FileNamesAreLowerCasedUnderTheEffectsFolder)
{
    // Backslash separators are kept, the key is lower-cased, and ".wav" is appended under the
    // effects folder.
    EXPECT_EQ(waveFileName("Gui\\DefClick2"), "data\\media\\sndfx\\gui\\defclick2.wav");
}

TEST(WaveCache, ReadsEachKeyOnceAndNeverKeepsAFailure)
{
    MediaFolder folder;
    folder.makeEffect("click", 0.05);
    SharedPtr<WaveCache> cache(new WaveCache());

    // Keys differing only in case read the same file into two entries.
    SharedPtr<WaveData> lower = SoundFXManager::loadWave(cache, "click");
    SharedPtr<WaveData> upper = SoundFXManager::loadWave(cache, "CLICK");
    ASSERT_TRUE(lower);
    ASSERT_TRUE(upper);
    EXPECT_NE(lower.get(), upper.get());
    EXPECT_EQ(cache->size(), 2u);
    EXPECT_EQ(SoundFXManager::loadWave(cache, "click").get(), lower.get());

    // A missing file is looked for again at every request.
    EXPECT_FALSE(SoundFXManager::loadWave(cache, "boom"));
    folder.makeEffect("boom", 0.05);
    EXPECT_TRUE(SoundFXManager::loadWave(cache, "boom"));

    // So is a damaged one, once mended.
    writeFileBytes(folder.folder().path() / "data/media/sndfx/shot.wav", "RIFF");
    {
        QCC::LogCapture log;
        EXPECT_FALSE(SoundFXManager::loadWave(cache, "shot"));
        EXPECT_EQ(log.count(), 1u);
    }
    // A read that fails leaves no entry behind, so a later request reads the file again.
    EXPECT_EQ(cache->count("shot"), 0u);
    std::filesystem::remove(folder.folder().path() / "data/media/sndfx/shot.wav");
    folder.makeEffect("shot", 0.05);
    EXPECT_TRUE(SoundFXManager::loadWave(cache, "shot"));
}

} // namespace
