// libFuzzer target for the command-line parser: the input is the game's
// command line, parsed by the game's entries and by a parser with a
// positional parameter, then printed as usage text.
#include "FuzzReach.h"
#include "foundation/cli/CLI.h"
#include "foundation/cli/GameCommandLine.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CLI::Parser parser;
    const GameCommandLineEntries entries = registerGameCommandLine(parser);
    if (parser.parse(text)) {
        fuzz::reached();
    } else {
        usageMessage(parser);
    }
    parser.isGiven(entries.mapName);
    parser.reset();
    parser.parse(text);
    return 0;
}
