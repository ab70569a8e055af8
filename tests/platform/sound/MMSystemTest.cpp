/*
 * Checks the mmio functions' reading of RIFF files. The helpers build RIFF bytes in memory, the
 * fixture writes them to a file in a temporary directory, and the tests then descend into chunks,
 * read them, ascend out of them and look at the offsets and sizes reported in MMCKINFO. The
 * fixture keeps only the last handle that `open` returned and closes it when the test ends, so
 * each test opens through it at most once.
 */
#include "platform/sound/MMSystem.h"

#include "support/ByteStrings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using testing_support::le16;
using testing_support::le32;
using testing_support::TempDir;
using testing_support::writeFileBytes;

namespace {

std::string chunk(const std::string& id, const std::string& data)
{
    // Layout: a four-byte id, the data size as a little-endian 32-bit value, then the data. The
    // size counts only the data and never the pad byte.
    std::string bytes = id + le32(static_cast<uint32_t>(data.size())) + data;
    // Odd data gets one zero pad byte so the next chunk starts at an even offset; chunk("LIST",
    // "INFOabc") is 8 + 7 + 1 = 16 bytes.
    if (data.size() % 2 != 0) {
        bytes += '\0';
    }
    return bytes;
}

std::string riff(const std::string& form, const std::string& chunks)
{
    // The size covers the four-byte form type and the chunks, but not the eight-byte "RIFF" id and
    // size that come before it.
    return "RIFF" + le32(static_cast<uint32_t>(4 + chunks.size())) + form + chunks;
}

std::string pcmFormatBytes()
{
    // Sixteen bytes in the fmt layout, an even size, so its chunk never needs a pad byte.
    return le16(1) + le16(1) + le32(22050) + le32(44100) + le16(2) + le16(16);
}

class MMSystemTest : public testing::Test {
protected:
    HMMIO open(const std::string& bytes)
    {
        const std::string path = m_dir.file("sound.wav");
        writeFileBytes(path, bytes);
        m_file = mmioOpenA(path.c_str(), nullptr, MMIO_ALLOCBUF | MMIO_READ);
        return m_file;
    }
    ~MMSystemTest() override
    {
        if (m_file != nullptr) {
            mmioClose(m_file, 0);
        }
    }

    TempDir m_dir;
    HMMIO m_file = nullptr;
};

TEST_F(MMSystemTest, DescendsIntoChunksPastOthersAndTheirPadBytes)
{
    // The LIST chunk holds 7 bytes, so a pad byte follows it, and the search for "fmt " has to
    // step over both.
    const std::string body
        = chunk("LIST", "INFOabc") + chunk("fmt ", pcmFormatBytes()) + chunk("data", "\x01\x02\x03\x04");
    HMMIO file = open(riff("WAVE", body));
    ASSERT_NE(file, nullptr);

    MMCKINFO wave {};
    wave.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    ASSERT_EQ(mmioDescend(file, &wave, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
    EXPECT_EQ(wave.ckid, mmioFOURCC('R', 'I', 'F', 'F'));
    // The data of a RIFF chunk starts at its form type, right after the 8-byte header.
    EXPECT_EQ(wave.dwDataOffset, 8u);
    EXPECT_EQ(wave.cksize, 4 + body.size());

    MMCKINFO format {};
    format.ckid = mmioFOURCC('f', 'm', 't', ' ');
    ASSERT_EQ(mmioDescend(file, &format, &wave, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
    EXPECT_EQ(format.cksize, 16u);
    // 12 bytes for the RIFF header and form type, 16 for the padded LIST chunk and 8 for the fmt
    // header: the data starts at byte 36.
    EXPECT_EQ(format.dwDataOffset, 12u + 16u + 8u);
    // Reads run on past the chunk's end into what follows it.
    char bytes[18] = {};
    EXPECT_EQ(mmioRead(file, bytes, 18), 18);
    EXPECT_EQ(std::string(bytes + 16, 2), "da");
    // Ascending from the format chunk lets the next search start at the chunk after it, even
    // though the read has gone 2 bytes past its end.
    ASSERT_EQ(mmioAscend(file, &format, 0), MMSYSERR_NOERROR);

    MMCKINFO data {};
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    ASSERT_EQ(mmioDescend(file, &data, &wave, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
    EXPECT_EQ(data.cksize, 4u);
    EXPECT_EQ(mmioRead(file, bytes, 4), 4);
    EXPECT_EQ(std::string(bytes, 4), "\x01\x02\x03\x04");
    // The data chunk is the last thing in the file, so a further read gets nothing.
    EXPECT_EQ(mmioRead(file, bytes, 4), 0);
}

struct MissingCase {
    const char* name;
    std::string bytes;
};

// Lets gtest print a case by its name rather than by its raw bytes.
void PrintTo(const MissingCase& c, std::ostream* out)
{
    *out << c.name;
}

class MMSystemSearch : public MMSystemTest, public testing::WithParamInterface<MissingCase> { };

// Each file lacks a findable "data" chunk inside a RIFF WAVE one.
TEST_P(MMSystemSearch, EndsAtTheParentOrTheFileWithoutFindingIt)
{
    HMMIO file = open(GetParam().bytes);
    ASSERT_NE(file, nullptr);
    MMCKINFO wave {};
    wave.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    MMCKINFO data {};
    data.ckid = mmioFOURCC('d', 'a', 't', 'a');
    const bool found = mmioDescend(file, &wave, nullptr, MMIO_FINDRIFF) == MMSYSERR_NOERROR
        && mmioDescend(file, &data, &wave, MMIO_FINDCHUNK) == MMSYSERR_NOERROR;
    EXPECT_FALSE(found);
}

// Empty has no chunk at all. NotRiff has a "RIFX" id. OtherForm puts "data" under an "AVI " form.
// In DataAfterTheRiff the RIFF size of 4 + 24 covers only WAVE and the fmt chunk, so "data" lies
// outside its parent. In HugeChunkBefore a JUNK size reaches past the end of the file.
// TruncatedHeader ends inside the header of the next chunk. The last argument names each test
// after its case.
INSTANTIATE_TEST_SUITE_P(MMSystem, MMSystemSearch,
    testing::Values(MissingCase { "Empty", "" }, MissingCase { "NotRiff", "RIFX" + le32(4) + "WAVE" },
        MissingCase { "OtherForm", riff("AVI ", chunk("data", "ab")) },
        MissingCase { "DataAfterTheRiff",
            "RIFF" + le32(4 + 24) + "WAVE" + chunk("fmt ", pcmFormatBytes()) + chunk("data", "ab") },
        MissingCase { "HugeChunkBefore", riff("WAVE", "JUNK" + le32(0xFFFFFFF0u) + chunk("data", "ab")) },
        MissingCase { "TruncatedHeader", riff("WAVE", chunk("fmt ", pcmFormatBytes()) + "dat") }),
    [](const testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

TEST_F(MMSystemTest, RefusesWhatItCannotDo)
{
    EXPECT_EQ(mmioOpenA(m_dir.file("missing.wav").c_str(), nullptr, MMIO_READ), nullptr);
    EXPECT_EQ(mmioOpenA(nullptr, nullptr, MMIO_READ), nullptr);
    writeFileBytes(m_dir.file("sound.wav"), "RIFF");
    // An open for writing is refused even though the file exists.
    EXPECT_EQ(mmioOpenA(m_dir.file("sound.wav").c_str(), nullptr, 0x2), nullptr); // writing

    HMMIO file = open("RIFF");
    ASSERT_NE(file, nullptr);
    char byte = 0;
    // A negative count is refused with -1, as is a null handle.
    EXPECT_EQ(mmioRead(file, &byte, -1), -1);
    EXPECT_EQ(mmioRead(nullptr, &byte, 1), -1);
    EXPECT_EQ(mmioDescend(file, nullptr, nullptr, 0), MMSYSERR_INVALPARAM);
    EXPECT_EQ(mmioClose(nullptr, 0), MMSYSERR_INVALHANDLE);
}

} // namespace
