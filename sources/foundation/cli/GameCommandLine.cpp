#include "foundation/cli/GameCommandLine.h"

#include "foundation/log/Log.h"
#include "platform/MessageBox.h"

namespace {

const char* errorLine(int code)
{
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
    if (!parser.isGiven(option)) {
        return false;
    }
    const auto& parameters = option->getParameters();
    if (!parameters.empty()) {
        value = static_cast<const CLI::Parameter<>&>(*parameters.front()).getValue();
    }
    return true;
}

} // namespace

GameCommandLineEntries registerGameCommandLine(CLI::Parser& parser)
{
    GameCommandLineEntries entries;
    entries.strateg = parser.addSwitch("s", "strateg", "Start tactic level.");
    entries.editor = parser.addSwitch("e", "editor", "Run in editor mode.");
    entries.mapName = parser.addOption("", "mapName", "map name for load in editor");
    entries.mapName->addParameter("map_name");
    entries.testName = parser.addOption("", "testName", "test name or ALL for all tests");
    entries.testName->addParameter("test_name");
    entries.testAdditionalName = parser.addOption("", "testAdditionalName", "additional name for test");
    entries.testAdditionalName->addParameter("add_test_name");
    entries.testParams = parser.addOption("", "testParams", "test params as string");
    entries.testParams->addParameter("test_params");
    return entries;
}

std::string usageMessage(const CLI::Parser& parser)
{
    std::string text = errorLine(parser.getErrorCode());
    const int code = parser.getErrorCode();
    if (code == CLI::PARSE_ENTRY_OMITTED || code == CLI::PARSE_UNKNOWN_OPTION) {
        text += parser.getErrorText();
    }
    return text + "\n\nUsage: kelmo.exe" + parser.usage();
}

bool parseGameCommandLine(const std::string& text, GameCommandLine& result)
{
    CLI::Parser parser;
    const GameCommandLineEntries entries = registerGameCommandLine(parser);
    if (!parser.parse(text)) {
        logError("command line: %s", text.c_str());
        platform::showMessageBox("Usage info", usageMessage(parser), platform::MessageBoxIcon::information);
        return false;
    }
    result = GameCommandLine();
    result.strateg = parser.isGiven(entries.strateg);
    result.editor = parser.isGiven(entries.editor);
    result.hasMapName = takeValue(parser, entries.mapName, result.mapName);
    result.hasTestName = takeValue(parser, entries.testName, result.testName);
    result.hasTestAdditionalName = takeValue(parser, entries.testAdditionalName, result.testAdditionalName);
    result.hasTestParams = takeValue(parser, entries.testParams, result.testParams);
    return true;
}

std::string joinArguments(int argc, const char* const* argv)
{
    std::string text;
    for (int i = 1; i < argc && argv != nullptr; ++i) {
        std::string argument = argv[i] != nullptr ? argv[i] : "";
        if (argument.find('"') != std::string::npos) {
            logWarning(
                "command line: the double quotes of argument %d cannot be passed on and are dropped", i);
            std::erase(argument, '"');
        }
        const bool quote = argument.empty() || argument.find_first_of(" \t\r\n\v\f") != std::string::npos;
        if (!text.empty()) {
            text += ' ';
        }
        text += quote ? "\"" + argument + "\"" : argument;
    }
    return text;
}
