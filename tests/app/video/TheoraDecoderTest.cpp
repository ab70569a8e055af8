#include "app/video/TheoraDecoder.h"
#include "app/video/FileDataStream.h"
#include "app/video/YUVTables.h"
#include "foundation/log/Log.h"
#include "platform/sound/AudioOutput.h"
#include "support/MediaTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <thread>
#include <type_traits>

namespace Theora {

// Reads what the tests check but the decoder keeps to itself.
struct DecoderInspector {
    static bool audioWanted(const Decoder& d) { return d.m_audioWanted; }
    static bool ended(const Decoder& d) { return d.m_end; }
    static int decodedFrames(const Decoder& d) { return d.m_decodedFrames; }
    static double clock(Decoder& d) { return d.clock(); }
    static double soundClock(Decoder& d) { return d.getAudioPos(); }
};

} // namespace Theora

namespace {

using testing_support::ClipSpec;
using testing_support::MemoryDataStream;
using Theora::Decoder;
using Theora::DecoderInspector;
using Clock = std::chrono::steady_clock;

constexpr int kFps = 25;

// Every process gets its own folder, its clips made on first use, and
// OpenAL's wave-file output pointed into it before OpenAL is first touched.
struct Media {
    Media() { testing_support::useOpenALWaveOutput(dir.file("alsoft.conf"), wavePath()); }
    std::string wavePath() const { return dir.file("played.wav"); }

    const std::string& clip(const std::string& name)
    {
        static const std::map<std::string, ClipSpec> specs = {
            { "bars", ClipSpec {} },
            { "short", ClipSpec { .seconds = 0.4 } },
            { "mono", ClipSpec { .seconds = 0.4, .audioChannels = 1 } },
            { "six", ClipSpec { .seconds = 0.4, .audioChannels = 6 } },
            { "odd", ClipSpec { .width = 100, .height = 70, .seconds = 0.4, .audioChannels = 0 } },
            { "sound only", ClipSpec { .seconds = 0.4, .video = false } },
            { "mono sound only", ClipSpec { .seconds = 0.4, .video = false, .audioChannels = 1 } },
        };
        auto made = paths.find(name);
        if (made == paths.end()) {
            std::string path = dir.file(name + ".ogg");
            EXPECT_TRUE(testing_support::makeClip(path, specs.at(name))) << "ffmpeg could not make " << name;
            made = paths.emplace(name, path).first;
        }
        return made->second;
    }
    std::string bytes(const std::string& name) { return testing_support::readFileBytes(clip(name)); }

    testing_support::TempDir dir;
    std::map<std::string, std::string> paths;
};

Media& media()
{
    static Media instance;
    return instance;
}

// The wave output must be chosen before anything opens OpenAL.
[[maybe_unused]] const bool mediaReady = (media(), true);

// A decoder on bytes in memory, timed by a clock the test sets.
struct SteppedPlayer {
    SteppedPlayer(
        std::string bytes, bool sound, Decoder::OutputFormat format = Decoder::FORMAT_BGRX, bool flip = false)
        : stream(std::move(bytes))
        , decoder(&stream, sound, format, flip)
    {
        decoder.setClock([this] { return now; });
    }

    // Decodes until everything due at time t is in (or the clip ends).
    void advanceTo(double t)
    {
        now = t;
        for (int idle = 0; idle < 8 && !DecoderInspector::ended(decoder);) {
            int before = DecoderInspector::decodedFrames(decoder);
            decoder.decode();
            idle = DecoderInspector::decodedFrames(decoder) == before ? idle + 1 : 0;
        }
    }
    // Shows frame k: the clock in the middle of its time.
    void showFrame(int k) { advanceTo((k + 0.5) / kFps); }

    // Plays the whole clip frame by frame; the number of frames shown.
    int playToEnd(int limit = 1000)
    {
        int shown = 0;
        for (int k = 0; k < limit && !DecoderInspector::ended(decoder); ++k) {
            showFrame(k);
            if (decoder.hasNewFrame()) {
                ++shown;
                decoder.decodeFrame(nullptr);
            }
        }
        return shown;
    }

    MemoryDataStream stream;
    Decoder decoder;
    double now = 0.0;
};

struct Rgb {
    int r, g, b;
};

Rgb pixelAt(const unsigned char* frame, int width, int x, int y, Decoder::OutputFormat format)
{
    const int bpp = format >= Decoder::FORMAT_RGBX ? 4 : 3;
    const unsigned char* p = frame + (static_cast<size_t>(y) * width + x) * bpp;
    if (format == Decoder::FORMAT_RGB || format == Decoder::FORMAT_RGBX) {
        return { p[0], p[1], p[2] };
    }
    return { p[2], p[1], p[0] };
}

void expectNear(Rgb actual, Rgb expected, int tolerance, const std::string& where)
{
    EXPECT_NEAR(actual.r, expected.r, tolerance) << where;
    EXPECT_NEAR(actual.g, expected.g, tolerance) << where;
    EXPECT_NEAR(actual.b, expected.b, tolerance) << where;
}

// Where the white marker starts in the top rows: the frame's index times 2.
int markerX(const unsigned char* frame, int width, Decoder::OutputFormat format, int row = 1)
{
    for (int x = 0; x < width; ++x) {
        Rgb p = pixelAt(frame, width, x, row, format);
        if (p.r > 225 && p.g > 225 && p.b > 225) {
            return x;
        }
    }
    return -1;
}

// The Ogg page CRC: polynomial 0x04C11DB7, not reflected, over the page with
// its CRC field zeroed.
uint32_t oggCrc(const std::string& page)
{
    uint32_t crc = 0;
    for (unsigned char byte : page) {
        crc ^= static_cast<uint32_t>(byte) << 24;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        }
    }
    return crc;
}

// Start and length of every page.
std::vector<std::pair<size_t, size_t>> oggPages(const std::string& bytes)
{
    std::vector<std::pair<size_t, size_t>> pages;
    size_t at = 0;
    while (at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0) {
        const size_t segments = static_cast<uint8_t>(bytes[at + 26]);
        size_t length = 27 + segments;
        for (size_t i = 0; i < segments; ++i) {
            length += static_cast<uint8_t>(bytes[at + 27 + i]);
        }
        pages.emplace_back(at, length);
        at += length;
    }
    return pages;
}

// Overwrites bytes at `offset` after the first occurrence of `marker` and
// makes the page that holds them whole again.
std::string patched(std::string bytes, const std::string& marker, size_t offset, const std::string& with)
{
    const size_t at = bytes.find(marker);
    EXPECT_NE(at, std::string::npos) << "no " << marker;
    if (at == std::string::npos) {
        return bytes;
    }
    bytes.replace(at + offset, with.size(), with);
    for (auto [start, length] : oggPages(bytes)) {
        if (at >= start && at < start + length) {
            std::string page = bytes.substr(start, length);
            page.replace(22, 4, std::string(4, '\0'));
            const uint32_t crc = oggCrc(page);
            for (int i = 0; i < 4; ++i) {
                bytes[start + 22 + static_cast<size_t>(i)] = static_cast<char>(crc >> (8 * i));
            }
        }
    }
    return bytes;
}

std::string firstPages(const std::string& bytes, size_t count)
{
    auto pages = oggPages(bytes);
    count = std::min(count, pages.size());
    return bytes.substr(0, pages[count - 1].first + pages[count - 1].second);
}

} // namespace

TEST(Decoder, CannotBeCopied)
{
    static_assert(!std::is_copy_constructible_v<Decoder>);
    static_assert(!std::is_copy_assignable_v<Decoder>);
}

struct YuvCase {
    int y, cb, cr;
    Rgb rgb;
};

class YUVTablesConversion : public testing::TestWithParam<YuvCase> { };

TEST_P(YUVTablesConversion, GivesStudioRangeColours)
{
    const YuvCase& c = GetParam();
    Theora::RGBPixel p = Theora::yuvToRgb(Theora::yuvTables(), static_cast<uint8_t>(c.y),
        static_cast<uint8_t>(c.cb), static_cast<uint8_t>(c.cr));
    EXPECT_EQ(p.r, c.rgb.r);
    EXPECT_EQ(p.g, c.rgb.g);
    EXPECT_EQ(p.b, c.rgb.b);
}

INSTANTIATE_TEST_SUITE_P(Edges, YUVTablesConversion,
    testing::Values(YuvCase { 16, 128, 128, { 0, 0, 0 } }, // black
        YuvCase { 235, 128, 128, { 254, 254, 254 } }, // 2088381 >> 13
        YuvCase { 0, 128, 255, { 184, 0, 0 } }, // (-152575 + 1660516) >> 13
        YuvCase { 255, 128, 128, { 255, 255, 255 } }, // clamped high
        YuvCase { 81, 90, 240, { 254, 0, 0 } })); // red, negatives clamped

TEST(Decoder, DecodesEveryFrameWhenItFallsDue)
{
    SteppedPlayer player(media().bytes("bars"), false);
    Decoder& d = player.decoder;
    ASSERT_TRUE(d.isInit());
    EXPECT_EQ(d.getErrorCode(), Decoder::ERROR_NONE);
    EXPECT_EQ(d.getErrorDescription(), nullptr);
    EXPECT_EQ(d.getWidth(), 160);
    EXPECT_EQ(d.getHeight(), 128);
    EXPECT_EQ(d.getRGBData(), nullptr);

    player.advanceTo(0.0);
    EXPECT_EQ(DecoderInspector::decodedFrames(d), 1);
    player.advanceTo(0.5 / kFps);
    EXPECT_EQ(DecoderInspector::decodedFrames(d), 1) << "the second frame is not due yet";
    EXPECT_FALSE(d.wait());
    EXPECT_TRUE(d.decodeFrame(nullptr));
    EXPECT_NE(d.getRGBData(), nullptr);
    EXPECT_TRUE(d.wait());
    player.advanceTo(5.5 / kFps);
    EXPECT_EQ(DecoderInspector::decodedFrames(d), 6) << "late frames are decoded too";

    // The five late frames were one conversion.
    EXPECT_EQ(player.playToEnd(), 50 - 5);
    EXPECT_EQ(DecoderInspector::decodedFrames(d), 50);
    EXPECT_FALSE(d.decodeFrame(nullptr));
}

TEST(Decoder, ShowsTheColoursOfTheFrameThatIsDue)
{
    SteppedPlayer player(media().bytes("bars"), false);
    Decoder& d = player.decoder;
    const Decoder::OutputFormat f = Decoder::FORMAT_BGRX;

    player.showFrame(12);
    d.decodeFrame(nullptr);
    const unsigned char* frame = d.getRGBData();
    EXPECT_EQ(markerX(frame, 160, f), 24);
    for (auto [x, y] : { std::pair { 40, 40 }, { 120, 100 }, { 80, 64 } }) {
        expectNear(pixelAt(frame, 160, x, y, f), { 255, 0, 0 }, 12, "red at " + std::to_string(x));
    }

    player.showFrame(37);
    d.decodeFrame(nullptr);
    EXPECT_EQ(markerX(frame, 160, f), 74);
    const Rgb bars[] = { { 191, 191, 191 }, { 191, 191, 0 }, { 0, 191, 191 }, { 0, 191, 0 }, { 191, 0, 191 },
        { 191, 0, 0 }, { 0, 0, 191 } };
    for (int i = 0; i < 7; ++i) {
        expectNear(
            pixelAt(frame, 160, (2 * i + 1) * 160 / 14, 40, f), bars[i], 12, "bar " + std::to_string(i));
    }
}

class DecoderFormat : public testing::TestWithParam<Decoder::OutputFormat> { };

TEST_P(DecoderFormat, PutsEachChannelAtItsByteAndLeavesTheFourthAlone)
{
    const Decoder::OutputFormat format = GetParam();
    const size_t bpp = format >= Decoder::FORMAT_RGBX ? 4 : 3;
    SteppedPlayer player(media().bytes("bars"), false, format);
    player.showFrame(12);
    // Exactly the frame's size, so a write past it is caught.
    std::vector<unsigned char> frame(160 * 128 * bpp, 0xAB);
    player.decoder.decodeFrame(frame.data());

    const size_t redByte = format == Decoder::FORMAT_RGB || format == Decoder::FORMAT_RGBX ? 0 : 2;
    for (size_t pixel : { size_t { 0 }, size_t { 160 * 64 + 80 }, size_t { 160 * 128 - 1 } }) {
        const unsigned char* p = frame.data() + pixel * bpp;
        EXPECT_GT(p[redByte], 240) << pixel;
        EXPECT_LT(p[1], 16) << pixel;
        EXPECT_LT(p[2 - redByte], 16) << pixel;
        if (bpp == 4) {
            EXPECT_EQ(p[3], 0xAB) << pixel;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, DecoderFormat,
    testing::Values(Decoder::FORMAT_RGB, Decoder::FORMAT_BGR, Decoder::FORMAT_RGBX, Decoder::FORMAT_BGRX));

TEST(Decoder, FlipTurnsThePictureUpsideDown)
{
    SteppedPlayer upright(media().bytes("bars"), false);
    SteppedPlayer flipped(media().bytes("bars"), false, Decoder::FORMAT_BGRX, true);
    upright.showFrame(37);
    flipped.showFrame(37);
    upright.decoder.decodeFrame(nullptr);
    flipped.decoder.decodeFrame(nullptr);
    const size_t row = 160 * 4;
    for (size_t y = 0; y < 128; ++y) {
        ASSERT_EQ(0,
            std::memcmp(
                upright.decoder.getRGBData() + y * row, flipped.decoder.getRGBData() + (127 - y) * row, row))
            << "row " << y;
    }
    EXPECT_EQ(markerX(flipped.decoder.getRGBData(), 160, Decoder::FORMAT_BGRX, 126), 74);
}

TEST(Decoder, PicturesOfAnySizeDecodeTheirCodedFrames)
{
    SteppedPlayer player(media().bytes("odd"), false);
    ASSERT_TRUE(player.decoder.isInit());
    EXPECT_EQ(player.decoder.getWidth(), 112);
    EXPECT_EQ(player.decoder.getHeight(), 80);
    EXPECT_EQ(player.playToEnd(), 10);
}

TEST(FileDataStream, FeedsTheDecoderFromDisk)
{
    FileDataStream stream(media().clip("bars"));
    Decoder decoder(&stream, false, Decoder::FORMAT_BGRX, false);
    ASSERT_TRUE(decoder.isInit());
    double now = 100.0; // everything is due
    decoder.setClock([&now] { return now; });
    for (int i = 0; i < 100 && !DecoderInspector::ended(decoder); ++i) {
        decoder.decode();
    }
    EXPECT_EQ(DecoderInspector::decodedFrames(decoder), 50);
    EXPECT_TRUE(stream.eof());
}

TEST(FileDataStream, MissingFileIsLoggedAndPlaysNothing)
{
    QCC::LogCapture log;
    FileDataStream stream(media().dir.file("no such clip.ogg"));
    char byte;
    EXPECT_EQ(stream.read(&byte, 1), 0u);
    EXPECT_TRUE(stream.eof());
    EXPECT_TRUE(log.contains("no such clip.ogg", "WARNING"));
    Decoder decoder(&stream, true, Decoder::FORMAT_BGRX, false);
    EXPECT_FALSE(decoder.isInit());
    decoder.decode();
    EXPECT_FALSE(decoder.decodeFrame(nullptr));
}

struct BadInput {
    const char* name;
    std::string (*make)();
    bool sound;
    bool init;
    const char* error; // null: none
};

void PrintTo(const BadInput& c, std::ostream* out)
{
    *out << c.name;
}

class DecoderBadInput : public testing::TestWithParam<BadInput> { };

TEST_P(DecoderBadInput, FailsCleanlyAndEnds)
{
    const BadInput& c = GetParam();
    QCC::LogCapture log;
    SteppedPlayer player(c.make(), c.sound);
    Decoder& d = player.decoder;
    EXPECT_EQ(d.isInit(), c.init);
    if (c.error != nullptr) {
        EXPECT_EQ(d.getErrorCode(), Decoder::ERROR_STREAM);
        ASSERT_NE(d.getErrorDescription(), nullptr);
        EXPECT_STREQ(d.getErrorDescription(), c.error);
        EXPECT_TRUE(log.contains(c.error, "WARNING"));
    } else {
        EXPECT_EQ(d.getErrorCode(), Decoder::ERROR_NONE);
    }
    player.playToEnd();
    EXPECT_TRUE(DecoderInspector::ended(d)) << "the clip never ends";
    EXPECT_FALSE(d.decodeFrame(nullptr));
}

INSTANTIATE_TEST_SUITE_P(Clips, DecoderBadInput,
    testing::Values(BadInput { "empty", [] { return std::string(); }, true, false, nullptr },
        BadInput { "not Ogg", [] { return std::string(20000, 'O'); }, true, false, nullptr },
        BadInput { "first page only", [] { return firstPages(media().bytes("bars"), 1); }, false, false,
            "Unexpected EOF." },
        // The Theora headers are all in, the Vorbis ones are not.
        BadInput { "headers cut off", [] { return firstPages(media().bytes("bars"), 3); }, true, true,
            "Unexpected EOF." },
        BadInput { "bad Theora comment header",
            [] { return patched(media().bytes("bars"), "\x81theora", 0, "\x85"); }, false, false,
            "Invalid Theora stream." },
        BadInput { "huge frame",
            [] { return patched(media().bytes("bars"), "\x80theora", 10, "\xFF\xFF\xFF\xFF"); }, false, false,
            "Invalid Theora stream." },
        BadInput { "bad Vorbis setup header",
            [] { return patched(media().bytes("bars"), "\x05vorbis", 0, "\x07"); }, true, true,
            "Invalid Vorbis stream." },
        BadInput { "cut in the middle",
            [] {
                std::string bytes = media().bytes("bars");
                return bytes.substr(0, bytes.size() * 6 / 10);
            },
            false, true, nullptr }));

TEST(Decoder, CutClipShowsTheFramesItHolds)
{
    std::string bytes = media().bytes("bars");
    SteppedPlayer player(bytes.substr(0, bytes.size() * 6 / 10), false);
    int shown = player.playToEnd();
    EXPECT_GT(shown, 10);
    EXPECT_LT(shown, 50);
}

class DecoderUnplayableSound : public testing::TestWithParam<const char*> { };

TEST_P(DecoderUnplayableSound, PlaysThePicturesSilent)
{
    QCC::LogCapture log;
    SteppedPlayer player(media().bytes(GetParam()), true);
    ASSERT_TRUE(player.decoder.isInit());
    EXPECT_FALSE(DecoderInspector::audioWanted(player.decoder));
    EXPECT_TRUE(log.contains("sound is not played", "WARNING"));
    EXPECT_EQ(player.playToEnd(), 10);
}

INSTANTIATE_TEST_SUITE_P(Channels, DecoderUnplayableSound, testing::Values("mono", "six"));

TEST(Decoder, MonoSoundWithoutPicturesEndsAtOnce)
{
    MemoryDataStream stream(media().bytes("mono sound only"));
    Decoder decoder(&stream, true, Decoder::FORMAT_BGRX, false);
    EXPECT_TRUE(decoder.isInit());
    decoder.decode();
    EXPECT_FALSE(decoder.decodeFrame(nullptr));
}

// The decoder's sound clock and the frame of the recording it stood at, read
// between two mixing steps of the output so that the two belong together.
struct ClockReading {
    double clock = 0.0;
    int64_t heard = 0;
};

ClockReading readSoundClock(Decoder& decoder, const platform::AudioOutput& output)
{
    ClockReading reading;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        reading.heard = output.mixedFrames();
        reading.clock = DecoderInspector::soundClock(decoder);
        if (output.mixedFrames() == reading.heard) {
            break;
        }
    }
    return reading;
}

// Plays in real time as the video player does: nine decode steps a pass,
// the newest frame converted when one came. The decoder runs on its own
// sound clock, read through the test so that each frame shown comes with
// the clock reading it was shown by (the last of its pass) and where the
// recording stood at that reading, whatever the scheduling. `mixedSeconds`
// is how much the output mixed meanwhile; `readings`, when given, gets every
// reading of the clock; `missed` counts the passes that ended with a newer
// frame due than the last one shown and showed none.
struct Shown {
    int frame;
    ClockReading when;
};

std::vector<Shown> playRealTime(Decoder& decoder, const platform::AudioOutput& output, double& mixedSeconds,
    std::vector<ClockReading>* readings = nullptr, int* missed = nullptr)
{
    const int64_t mixedBefore = output.mixedFrames();
    ClockReading last;
    decoder.setClock([&] {
        last = readSoundClock(decoder, output);
        if (readings != nullptr) {
            readings->push_back(last);
        }
        return last.clock;
    });
    std::vector<Shown> shown;
    const auto start = Clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
    while (!DecoderInspector::ended(decoder) && elapsed() < testing_support::kSoundWait.count()) {
        for (int i = 0; i < 9; ++i) {
            decoder.decode();
        }
        if (decoder.hasNewFrame()) {
            shown.push_back({ DecoderInspector::decodedFrames(decoder) - 1, last });
            decoder.decodeFrame(nullptr);
        } else if (missed != nullptr && !shown.empty()
            && std::min(static_cast<int>(last.clock * kFps), 49) > shown.back().frame) {
            ++*missed;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    mixedSeconds = static_cast<double>(output.mixedFrames() - mixedBefore) / output.frequency();
    decoder.setClock({});
    return shown;
}

// First sample from `from` on whose size passes `level`; -1 when none.
long onset(const std::vector<int16_t>& samples, size_t from, int level)
{
    for (size_t i = from; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > level) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

// A clip played in real time ends once the output has mixed its sound, and
// soon after: within this much more mixing, however late the test looks.
constexpr double kEndWithin = 1.0;

TEST(Decoder, SoundReachesTheWaveOutputInStepWithThePictures)
{
    double mixed = 0.0;
    std::vector<Shown> shown;
    double clockAtEnd = 0.0;
    std::vector<ClockReading> readings;
    int missed = 0;
    {
        MemoryDataStream stream(media().bytes("bars"));
        Decoder decoder(&stream, true, Decoder::FORMAT_BGRX, false);
        ASSERT_TRUE(DecoderInspector::audioWanted(decoder)) << "no wave output";
        // The output the decoder's wave output plays on.
        std::shared_ptr<platform::AudioOutput> output = platform::AudioOutput::acquire();
        ASSERT_GE(output->mixedFrames(), 0);
        shown = playRealTime(decoder, *output, mixed, &readings, &missed);
        clockAtEnd = DecoderInspector::soundClock(decoder);
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().frame, 49);
    // Frames are shown one by one, not in bursts: a pass skips frames only
    // when it comes late, after their time (a player held back).
    EXPECT_EQ(missed, 0) << "passes that showed no frame though one was due";
    for (size_t i = 1; i < shown.size(); ++i) {
        EXPECT_GT(shown[i].frame, shown[i - 1].frame);
    }
    EXPECT_GE(mixed, 2.0);
    EXPECT_LT(mixed, 2.0 + kEndWithin);
    const double frame = 1.0 / kFps;
    // It ended when its sound had played, by its own clock.
    EXPECT_NEAR(clockAtEnd, 2.0, frame);
    for (const Shown& s : shown) {
        // Frame k is on screen while the sound plays [k, k + 1) frames.
        EXPECT_GE(s.when.clock, s.frame * frame - frame) << "frame " << s.frame;
        EXPECT_LE(s.when.clock, (s.frame + 1) * frame + frame) << "frame " << s.frame;
    }

    // Left channel of what OpenAL wrote: the first beep, silence, then the
    // tone from the second half on, 1 s (25 frames) of sound after the beep.
    testing_support::WaveData wave = testing_support::readWaveFile(media().wavePath());
    ASSERT_EQ(wave.channels, 2);
    ASSERT_EQ(wave.rate, 44100);
    std::vector<int16_t> left;
    for (size_t i = 0; i < wave.samples.size(); i += 2) {
        left.push_back(wave.samples[i]);
    }
    const long beep = onset(left, 0, 3000);
    ASSERT_GE(beep, 0) << "nothing was heard";
    const long tone = onset(left, static_cast<size_t>(beep) + 44100 / 2, 3000);
    ASSERT_GE(tone, 0) << "the tone was not heard";

    // How far the recording runs behind the clock: frames mixed less frames
    // of the clip played. It is where the clip's start lies in the recording
    // plus the time the output ran dry so far (a player held back longer
    // than the sound it queued); the clock stands still with the sound then,
    // so the pictures wait too and stay in step. It never shrinks, and the
    // sound is never ahead of the clock.
    auto lagOf = [](const ClockReading& when) {
        return when.heard - static_cast<int64_t>(std::llround(when.clock * 44100));
    };
    const long slack = std::lround(44100 * frame);
    int64_t lag = lagOf(readings.front());
    size_t shrinking = 0;
    for (const ClockReading& when : readings) {
        shrinking += lagOf(when) < lag - 64 ? 1 : 0;
        lag = std::max(lag, lagOf(when));
    }
    EXPECT_EQ(shrinking, 0u) << "the clock ran ahead of what was heard";
    // The tone is the clip's second 1: where it is heard tells the lag then,
    // up to what ran dry between it and the first reading after it.
    auto atTone = std::find_if(
        readings.begin(), readings.end(), [&](const ClockReading& when) { return when.heard >= tone; });
    ASSERT_NE(atTone, readings.end());
    const int64_t lagAtTone = lagOf(*atTone);
    EXPECT_GE(lagAtTone, tone - 44100 - slack);
    EXPECT_LE(lagAtTone, tone - 44100 + (atTone->heard - tone) + slack);
    // Between the beep and the tone: the clip's 1 s, plus what ran dry.
    EXPECT_GE(lagAtTone, beep - slack);
    EXPECT_NEAR(
        static_cast<double>(tone - beep) / 44100, 1.0 + static_cast<double>(lagAtTone - beep) / 44100, frame);

    // The picture shown is of the clip's time heard then: never behind the
    // beep, and at the bars in step with the tone.
    for (const Shown& s : shown) {
        EXPECT_GE(lagOf(s.when), beep - slack) << "frame " << s.frame;
    }
    auto firstBars = std::find_if(shown.begin(), shown.end(), [](const Shown& s) { return s.frame >= 25; });
    ASSERT_NE(firstBars, shown.end());
    EXPECT_GE(firstBars->when.heard, tone - slack) << "the bars came before the tone";

    // 440 Hz: zero crossings over 0.4 s of the tone.
    int crossings = 0;
    for (long i = tone + 4410; i < tone + 4410 + 17640 && i + 1 < static_cast<long>(left.size()); ++i) {
        crossings += (left[static_cast<size_t>(i)] < 0) != (left[static_cast<size_t>(i) + 1] < 0);
    }
    EXPECT_NEAR(crossings, 2 * 440 * 0.4, 8);
}

TEST(Decoder, DisabledSoundKeepsTheClockAndPlaysSilence)
{
    double mixed = 0.0;
    std::vector<Shown> shown;
    double clockAtEnd = 0.0;
    {
        MemoryDataStream stream(media().bytes("short"));
        Decoder decoder(&stream, true, Decoder::FORMAT_BGRX, false);
        decoder.toggleSound();
        EXPECT_FALSE(decoder.isSoundEnabled());
        ASSERT_TRUE(DecoderInspector::audioWanted(decoder));
        std::shared_ptr<platform::AudioOutput> output = platform::AudioOutput::acquire();
        shown = playRealTime(decoder, *output, mixed);
        clockAtEnd = DecoderInspector::soundClock(decoder);
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().frame, 9);
    EXPECT_GE(mixed, 0.4);
    EXPECT_LT(mixed, 0.4 + kEndWithin);
    EXPECT_NEAR(clockAtEnd, 0.4, 1.0 / kFps);
    testing_support::WaveData wave = testing_support::readWaveFile(media().wavePath());
    ASSERT_FALSE(wave.samples.empty());
    // Nothing above the output's dither.
    EXPECT_EQ(onset(wave.samples, 0, 16), -1);
}

TEST(Decoder, SoundWithoutPicturesEndsWhenItHasPlayed)
{
    double mixed = 0.0;
    double clockAtEnd = 0.0;
    {
        MemoryDataStream stream(media().bytes("sound only"));
        Decoder decoder(&stream, true, Decoder::FORMAT_BGRX, false);
        ASSERT_TRUE(decoder.isInit());
        EXPECT_EQ(decoder.getWidth(), 0);
        std::shared_ptr<platform::AudioOutput> output = platform::AudioOutput::acquire();
        EXPECT_TRUE(playRealTime(decoder, *output, mixed).empty());
        EXPECT_FALSE(decoder.decodeFrame(nullptr));
        clockAtEnd = DecoderInspector::soundClock(decoder);
    }
    EXPECT_GE(mixed, 0.4);
    EXPECT_LT(mixed, 0.4 + kEndWithin);
    EXPECT_NEAR(clockAtEnd, 0.4, 1.0 / kFps);
    testing_support::WaveData wave = testing_support::readWaveFile(media().wavePath());
    EXPECT_GE(onset(wave.samples, 0, 3000), 0);
}
