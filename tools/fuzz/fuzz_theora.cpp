// libFuzzer target for the Theora decoder: every input is a clip in memory
// (after one byte of choices: sound, byte order, flip), played through by a
// clock that moves a tenth of a second a step, every new frame converted.
// The sound goes to OpenAL Soft's null output.
#include "FuzzReach.h"
#include "app/video/TheoraDecoder.h"
#include "support/MediaTestSupport.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("KELMO_NO_MESSAGE_BOX", "1", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const bool sound = (data[0] & 1) != 0;
    const auto format = static_cast<Theora::Decoder::OutputFormat>((data[0] >> 1) & 3);
    const bool flip = (data[0] & 8) != 0;
    testing_support::MemoryDataStream stream(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    Theora::Decoder decoder(&stream, sound, format, flip);
    double now = 0.0;
    decoder.setClock([&now] { return now; });
    for (int step = 0; step < 300; ++step, now += 0.1) {
        decoder.decode();
        if (!decoder.hasNewFrame()) {
            continue;
        }
        if (!decoder.decodeFrame(nullptr)) {
            break;
        }
        fuzz::reached();
    }
    return 0;
}
