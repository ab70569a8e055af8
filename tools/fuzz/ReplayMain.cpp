// A main for a fuzz target built without libFuzzer: the tests run each
// target once over its seeds, and need no fuzzing engine for that. It takes
// the command line libFuzzer takes for such a run (options are skipped) and
// feeds what libFuzzer feeds: the empty input, then every file of the named
// folders or files, in name order, each in a heap block of its exact size.
// Seeds that never reach the code their target names fail the run.
#include "FuzzReach.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

bool replayFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
        return false;
    }
    const std::vector<char> bytes { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    // A block of the exact size, never null, so that a read past the end is
    // the sanitizer's to see.
    const std::unique_ptr<uint8_t[]> input(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), input.get());
    LLVMFuzzerTestOneInput(input.get(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize != nullptr) {
        LLVMFuzzerInitialize(&argc, &argv);
    }
    const uint8_t none = 0;
    LLVMFuzzerTestOneInput(&none, 0);
    fuzz::g_reached = 0;
    size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.starts_with("-")) {
            continue;
        }
        std::error_code error;
        if (!fs::exists(argument, error)) {
            std::fprintf(stderr, "replay: %s does not exist\n", argument.c_str());
            return 1;
        }
        std::vector<fs::path> files;
        if (fs::is_directory(argument, error)) {
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(argument, error)) {
                if (entry.is_regular_file()) {
                    files.push_back(entry.path());
                }
            }
            std::sort(files.begin(), files.end());
        } else {
            files.push_back(argument);
        }
        for (const fs::path& file : files) {
            if (!replayFile(file)) {
                return 1;
            }
            ++replayed;
        }
    }
    std::printf(
        "replay: %zu inputs and the empty one, %zu reached the code under test\n", replayed, fuzz::g_reached);
    if (replayed > 0 && fuzz::g_reached == 0) {
        std::fprintf(stderr, "replay: no seed reached the code under test\n");
        return 1;
    }
    return 0;
}
