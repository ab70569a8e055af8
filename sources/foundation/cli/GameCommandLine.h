// The game's own command line: the switches "-s"/"--strateg" and
// "-e"/"--editor" and the options "--mapName", "--testName",
// "--testAdditionalName" and "--testParams" with one value each.
#pragma once

#include "foundation/cli/CLI.h"

#include <string>

struct GameCommandLine {
    bool strateg = false;
    bool editor = false;
    bool hasMapName = false;
    bool hasTestName = false;
    bool hasTestAdditionalName = false;
    bool hasTestParams = false;
    std::string mapName;
    std::string testName;
    std::string testAdditionalName;
    std::string testParams;
};

// The entries of the game's command line, registered on a parser.
struct GameCommandLineEntries {
    SharedPtr<CLI::Switch> strateg;
    SharedPtr<CLI::Switch> editor;
    SharedPtr<CLI::Option> mapName;
    SharedPtr<CLI::Option> testName;
    SharedPtr<CLI::Option> testAdditionalName;
    SharedPtr<CLI::Option> testParams;
};

GameCommandLineEntries registerGameCommandLine(CLI::Parser& parser);

// The text shown after a failed parse: the error's line, an empty line,
// then "Usage: kelmo.exe" and the usage text.
std::string usageMessage(const CLI::Parser& parser);

// Parses the arguments (after the program name, as one text) into `result`.
// On failure shows usageMessage in a box titled "Usage info" and returns
// false: the start-up then fails.
bool parseGameCommandLine(const std::string& text, GameCommandLine& result);

// The program's arguments as one command-line text: arguments are joined
// with spaces, and one holding white space (or empty) is put in double
// quotes. A double quote inside an argument cannot be written (the parser
// has no escape) and is dropped with a warning.
std::string joinArguments(int argc, const char* const* argv);
