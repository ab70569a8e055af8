// The game's own command line: the switches "-s"/"--strateg",
// "-e"/"--editor" and "-h"/"--help" and the options "--mapName",
// "--testName", "--testAdditionalName" and "--testParams" with one value
// each. The start switches are honoured only with "d_existHackHotKey" set;
// the usage text says so.
#pragma once

#include "foundation/cli/CLI.h"

#include <string>

struct GameCommandLine {
    bool strateg = false;
    bool editor = false;
    bool help = false;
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
    SharedPtr<CLI::Switch> help;
    SharedPtr<CLI::Option> mapName;
    SharedPtr<CLI::Option> testName;
    SharedPtr<CLI::Option> testAdditionalName;
    SharedPtr<CLI::Option> testParams;
};

GameCommandLineEntries registerGameCommandLine(CLI::Parser& parser);

// The name the usage text gives the program: the last part of the path it
// was started by ("kelmo" until set; an empty or missing path keeps it).
void setGameProgramName(const char* startedAs);
const std::string& gameProgramName();

// "Usage: " + the program's name + the parser's usage text.
std::string usageText(const CLI::Parser& parser);
// The text shown after a failed parse: the error's line, an empty line,
// then the usage text.
std::string usageMessage(const CLI::Parser& parser);

// When the command line parses and asks for help, writes the usage text to
// standard output and returns true: the program then ends with 0 before
// anything starts. A line that does not parse is left to the start-up.
bool printUsageWhenAsked(const std::string& text);

// Parses the arguments (after the program name, as one text) into `result`.
// On failure shows usageMessage in a box titled "Usage info" and returns
// false: the start-up then fails.
bool parseGameCommandLine(const std::string& text, GameCommandLine& result);

// The program's arguments as one command-line text: arguments are joined
// with spaces, and one holding white space (or empty) is put in double
// quotes. A double quote inside an argument cannot be written (the parser
// has no escape) and is dropped with a warning.
std::string joinArguments(int argc, const char* const* argv);
