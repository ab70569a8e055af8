/*
 * Connects the game's command line to the CLI parser. registerGameCommandLine declares the
 * switches and single-value options, and parseGameCommandLine runs a fresh parser over the text
 * and copies what was given into a GameCommandLine. On failure it logs the text and shows the
 * usage in a message box instead. joinArguments turns argc/argv into the one text the parser
 * reads. The program name in the usage is one static string, "kelmo" until setGameProgramName
 * replaces it.
 */
#include "foundation/cli/GameCommandLine.h"

#include "foundation/log/Log.h"
#include "platform/MessageBox.h"

#include <cstdio>

namespace {

const char* errorLine(int code)
{
    // The texts ending in ": " belong to the two codes whose error text usageMessage appends.
    switch (code) {
    case CLI::PARSE_ENTRY_OMITTED:
        return "Mandatory option omitted: ";
    case CLI::PARSE_PARAMETER_OMITTED:
        return "Mandatory parameter omitted";
    case CLI::PARSE_INCOMPLETE_OPTION:
        return "Incomplete option";
    case CLI::PARSE_UNKNOWN_OPTION:
        return "Unknown option: ";
    case CLI::PARSE_TOO_MANY_PARAMETERS:
        return "Too many parameters";
    default:
        return "Command line error";
    }
}

// The option's value when the parse gave it one.
bool takeValue(const CLI::Parser& parser, const SharedPtr<CLI::Option>& option, std::string& value)
{
    // A given option with no parameters still returns true and leaves value unchanged.
    if (!parser.isGiven(option)) {
        return false;
    }
    const auto& parameters = option->getParameters();
    if (!parameters.empty()) {
        // Every parameter these options hold comes from addParameter, a Parameter<>, which this
        // cast relies on; its first value, or the empty text, is taken.
        value = static_cast<const CLI::Parameter<>&>(*parameters.front()).getValue();
    }
    return true;
}

std::string& storedProgramName()
{
    // A function-local static, made on first use.
    static std::string name = "kelmo";
    return name;
}

} // namespace

void setGameProgramName(const char* startedAs)
{
    if (startedAs == nullptr) {
        return;
    }
    std::string name = startedAs;
    // Both slash kinds separate, so "C:\\games\\kelmo.exe" gives "kelmo.exe" and "/usr/bin/kelmo"
    // gives "kelmo".
    const size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) {
        name.erase(0, slash + 1);
    }
    // A path ending in a separator leaves no name, and the previous one is kept.
    if (!name.empty()) {
        storedProgramName() = name;
    }
}

const std::string& gameProgramName()
{
    return storedProgramName();
}

GameCommandLineEntries registerGameCommandLine(CLI::Parser& parser)
{
    GameCommandLineEntries entries;
    // Each text says what the entry does in this game, and when: without
    // "d_existHackHotKey" every start goes to the main menu.
    entries.strateg = parser.addSwitch("s", "strateg",
        "Start the campaign of 1914 at once (with d_existHackHotKey set; else the main menu).");
    entries.editor = parser.addSwitch(
        "e", "editor", "Start the map editor (with d_existHackHotKey set; else the main menu).");
    entries.help = parser.addSwitch("h", "help", "Print this text and exit.");
    // Each option gets one value parameter, which addParameter makes mandatory: given as the last
    // word without a value, the parse fails with the parameter omitted. The options themselves
    // stay optional.
    entries.mapName = parser.addOption("", "mapName", "Map the editor loads (in place of startmap).");
    entries.mapName->addParameter("map_name");
    entries.testName = parser.addOption("", "testName",
        "Run the named automatic test, or ALL, instead of the game and exit with its result (with "
        "d_existHackHotKey set).");
    entries.testName->addParameter("test_name");
    entries.testAdditionalName = parser.addOption(
        "", "testAdditionalName", "Text added to the test log's name: ../AutoTests/<test_name><text>.log.");
    entries.testAdditionalName->addParameter("add_test_name");
    entries.testParams = parser.addOption("", "testParams", "Text kept for the automatic tests.");
    entries.testParams->addParameter("test_params");
    return entries;
}

std::string usageMessage(const CLI::Parser& parser)
{
    // For an unknown "--foo" this gives "Unknown option: --foo", a blank line and the usage.
    std::string text = errorLine(parser.getErrorCode());
    const int code = parser.getErrorCode();
    if (code == CLI::PARSE_ENTRY_OMITTED || code == CLI::PARSE_UNKNOWN_OPTION) {
        text += parser.getErrorText();
    }
    return text + "\n\n" + usageText(parser);
}

std::string usageText(const CLI::Parser& parser)
{
    // parser.usage() starts each fragment with a space, so the text reads "Usage: kelmo [--editor]
    // [--help] ...".
    return "Usage: " + storedProgramName() + parser.usage();
}

bool printUsageWhenAsked(const std::string& text)
{
    CLI::Parser parser;
    const GameCommandLineEntries entries = registerGameCommandLine(parser);
    // A failed parse returns false without printing, leaving the error report to
    // parseGameCommandLine.
    if (!parser.parse(text) || !parser.isGiven(entries.help)) {
        return false;
    }
    const std::string usage = usageText(parser);
    std::fwrite(usage.data(), 1, usage.size(), stdout);
    std::fflush(stdout);
    return true;
}

bool parseGameCommandLine(const std::string& text, GameCommandLine& result)
{
    CLI::Parser parser;
    const GameCommandLineEntries entries = registerGameCommandLine(parser);
    if (!parser.parse(text)) {
        // The whole text goes to the log; the message box names the error.
        logError("command line: %s", text.c_str());
        platform::showMessageBox("Usage info", usageMessage(parser), platform::MessageBoxIcon::information);
        return false;
    }
    // result is rewritten only after a successful parse; on failure it is left as it was.
    result = GameCommandLine();
    result.strateg = parser.isGiven(entries.strateg);
    result.editor = parser.isGiven(entries.editor);
    result.help = parser.isGiven(entries.help);
    result.hasMapName = takeValue(parser, entries.mapName, result.mapName);
    result.hasTestName = takeValue(parser, entries.testName, result.testName);
    result.hasTestAdditionalName = takeValue(parser, entries.testAdditionalName, result.testAdditionalName);
    result.hasTestParams = takeValue(parser, entries.testParams, result.testParams);
    return true;
}

std::string joinArguments(int argc, const char* const* argv)
{
    std::string text;
    // argv[0], the program name, is skipped; a null argv gives the empty text and a null argument
    // counts as empty.
    for (int i = 1; i < argc && argv != nullptr; ++i) {
        std::string argument = argv[i] != nullptr ? argv[i] : "";
        if (argument.find('"') != std::string::npos) {
            logWarning(
                "command line: the double quotes of argument %d cannot be passed on and are dropped", i);
            // readValue has no escape for a quote inside a value, so quotes cannot survive the
            // join.
            std::erase(argument, '"');
        }
        // Wrapping empty arguments and ones holding white space in quotes keeps each a single
        // value: {"kelmo", "--mapName", "my map"} becomes `--mapName "my map"`.
        const bool quote = argument.empty() || argument.find_first_of(" \t\r\n\v\f") != std::string::npos;
        if (!text.empty()) {
            text += ' ';
        }
        text += quote ? "\"" + argument + "\"" : argument;
    }
    return text;
}
