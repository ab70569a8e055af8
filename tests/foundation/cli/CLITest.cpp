/*
 * Tests the command-line parser that starts the game. A table of lines runs through a parser
 * filled by registerGameCommandLine, and each row checks the parse result, the error code and
 * text, which entries were given, and the map name's value. Other tests check the usage text and
 * error message built from the same parser, and the program name shown in them. A small parser
 * with positional and mandatory entries is tested on its own. parseGameCommandLine and
 * joinArguments are checked as they turn a whole line or an argv array into GameCommandLine
 * fields. Each test builds its own CLI::Parser, while setGameProgramName and the
 * KELMO_NO_MESSAGE_BOX variable change state for the whole process.
 */
#include "foundation/cli/CLI.h"
#include "foundation/cli/GameCommandLine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// One row of the GameParse table: the line to parse, the expected error code and error text, which
// of three entries count as given, and the map name's value when it is given.
struct ParseCase {
    const char* text;
    int code; // 0 for success
    const char* errorText;
    bool strateg;
    bool editor;
    bool mapGiven;
    const char* mapValue;
};

// Lets gtest name a failing row by its quoted line instead of a byte dump of the struct.
void PrintTo(const ParseCase& c, std::ostream* out)
{
    *out << "'" << c.text << "'";
}

class GameParse : public testing::TestWithParam<ParseCase> { };

} // namespace

TEST_P(GameParse, GivesTheExpectedResult)
{
    const ParseCase& c = GetParam();
    CLI::Parser parser;
    const GameCommandLineEntries entries = registerGameCommandLine(parser);
    // parse must report success exactly when the expected code is 0, so each row checks both the
    // boolean and the code.
    EXPECT_EQ(parser.parse(c.text), c.code == 0) << c.text;
    EXPECT_EQ(parser.getErrorCode(), c.code) << c.text;
    EXPECT_EQ(parser.getErrorText(), c.errorText) << c.text;
    EXPECT_EQ(parser.isGiven(entries.strateg), c.strateg) << c.text;
    EXPECT_EQ(parser.isGiven(entries.editor), c.editor) << c.text;
    EXPECT_EQ(parser.isGiven(entries.mapName), c.mapGiven) << c.text;
    // The value is read only for rows where mapName is given, and the cast relies on mapName's
    // first parameter being a CLI::Parameter<>.
    if (c.mapGiven) {
        const auto& parameter
            = static_cast<const CLI::Parameter<>&>(*entries.mapName->getParameters().front());
        EXPECT_EQ(parameter.getValue(), c.mapValue) << c.text;
    }
}

// The error codes match the messages in ErrorLineComesFirst: 4 is an omitted mandatory parameter,
// 5 an incomplete option, 6 an unknown option (with its text as error text) and 7 too many
// parameters. '--mapName --testName x' leaves mapName given with an empty value, because the next
// option is not taken as its value. An open quote runs to the end of the line, so '-s' becomes
// part of the map name. '--map_name x' reports only '--map'. '-se', '--editor=1' and a stray word
// all give 7.
INSTANTIATE_TEST_SUITE_P(Texts, GameParse,
    testing::Values(ParseCase { "", 0, "", false, false, false, "" },
        ParseCase { " \t \r\n ", 0, "", false, false, false, "" },
        ParseCase { "-s --editor", 0, "", true, true, false, "" },
        ParseCase { "--strateg-e", 0, "", true, true, false, "" },
        ParseCase { "--mapName \"my map.mpa\"", 0, "", false, false, true, "my map.mpa" },
        ParseCase { "--mapName first.mpa -s", 0, "", true, false, true, "first.mpa" },
        ParseCase { "--mapName --testName x", 0, "", false, false, true, "" },
        ParseCase { "--mapName \"open quote -s", 0, "", false, false, true, "open quote -s" },
        ParseCase { "--mapName", 4, "", false, false, false, "" },
        ParseCase { "--mapName   ", 4, "", false, false, false, "" },
        ParseCase { "--editor=1", 7, "", false, false, false, "" },
        ParseCase { "-se", 7, "", false, false, false, "" },
        ParseCase { "map.mpa", 7, "", false, false, false, "" },
        ParseCase { "--mapName a b", 7, "", false, false, false, "" },
        ParseCase { "--bogus", 6, "--bogus", false, false, false, "" },
        ParseCase { "-x", 6, "-x", false, false, false, "" },
        ParseCase { "--map_name x", 6, "--map", false, false, false, "" },
        ParseCase { "-", 5, "", false, false, false, "" }, ParseCase { "--", 5, "", false, false, false, "" },
        ParseCase { "-s --", 5, "", false, false, false, "" },
        ParseCase { "-?", 5, "", false, false, false, "" },
        ParseCase { "--\xC0\xE1", 5, "", false, false, false, "" }));

// Usage is one header line listing every entry in long-key order, with optional ones in brackets
// and parameters by name, then a blank line and one line per entry. Descriptions start at a shared
// column: the longest key, '--testAdditionalName' (20 characters), plus three spaces gives column
// 23, so '-e, --editor' (12 characters) gets 11 spaces of padding.
TEST(CLIUsage, ListsEveryEntryInLongKeyOrderWithAlignedDescriptions)
{
    CLI::Parser parser;
    registerGameCommandLine(parser);
    EXPECT_EQ(parser.usage(),
        " [--editor] [--help] [--mapName map_name] [--strateg] [--testAdditionalName add_test_name]"
        " [--testName test_name] [--testParams test_params]\n"
        "\n"
        "-e, --editor           Start the map editor (with d_existHackHotKey set; else the main menu).\n"
        "-h, --help             Print this text and exit.\n"
        "--mapName              Map the editor loads (in place of startmap).\n"
        "-s, --strateg          Start the campaign of 1914 at once (with d_existHackHotKey set; else the "
        "main menu).\n"
        "--testAdditionalName   Text added to the test log's name: ../AutoTests/<test_name><text>.log.\n"
        "--testName             Run the named automatic test, or ALL, instead of the game and exit with its "
        "result (with d_existHackHotKey set).\n"
        "--testParams           Text kept for the automatic tests.\n");
}

TEST(CLIUsage, NamesTheProgramAsItWasStarted)
{
    CLI::Parser parser;
    registerGameCommandLine(parser);
    struct Case {
        const char* startedAs;
        const char* name;
    };
    // Only the last path component of the start name is shown. Each case first sets the default
    // name, so the empty and null cases expect that name whether they keep the current one or fall
    // back to it.
    for (const Case& c : { Case { "/home/me/game/kelmo", "kelmo" }, Case { "./kelmo-1914", "kelmo-1914" },
             Case { "kelmo", "kelmo" }, Case { "", "kelmo" }, Case { nullptr, "kelmo" } }) {
        setGameProgramName("kelmo");
        setGameProgramName(c.startedAs);
        EXPECT_EQ(usageText(parser), "Usage: " + std::string(c.name) + parser.usage())
            << (c.startedAs != nullptr ? c.startedAs : "(none)");
    }
}

TEST(CLIUsage, HelpIsAskedOnlyByALineThatParses)
{
    // '--helps' is an unknown option and '--help --bogus' fails to parse, so neither line counts
    // as asking for help.
    for (const char* text : { "", "-s", "--helps", "--help --bogus", "-x" }) {
        EXPECT_FALSE(printUsageWhenAsked(text)) << text;
    }
    // A line that asks for help still sets its other switches.
    GameCommandLine parsed;
    ASSERT_TRUE(parseGameCommandLine("-s --help", parsed));
    EXPECT_TRUE(parsed.help);
    EXPECT_TRUE(parsed.strateg);
}

TEST(CLIUsage, ErrorLineComesFirst)
{
    CLI::Parser parser;
    registerGameCommandLine(parser);
    // The message is the error text, a blank line, then 'Usage: ', the program name and the usage
    // text; 56 characters reach just into the header.
    ASSERT_FALSE(parser.parse("--mapName"));
    EXPECT_EQ(
        usageMessage(parser).substr(0, 56), "Mandatory parameter omitted\n\nUsage: kelmo [--editor] [--");
    struct Line {
        const char* text;
        const char* start;
    };
    // The same parser is reused, so each parse must replace the error left by the one before.
    for (const Line& line : { Line { "--nope", "Unknown option: --nope\n\n" },
             Line { "-", "Incomplete option\n\n" }, Line { "x", "Too many parameters\n\n" } }) {
        ASSERT_FALSE(parser.parse(line.text));
        EXPECT_EQ(usageMessage(parser).substr(0, std::string(line.start).size()), line.start);
    }
}

namespace {

// A mandatory switch -v, a mandatory parameter "file" and an optional "extra".
struct PositionalParser {
    // Registration order fixes positional order: the first bare word fills file and the second
    // fills extra. The switch is made mandatory through the pointer addSwitch returns.
    PositionalParser()
        : file(new CLI::Parameter<>("file"))
        , extra(new CLI::Parameter<>("extra"))
    {
        extra->setMandatory(false);
        parser.addEntry(file);
        parser.addEntry(extra);
        parser.addSwitch("v", "verbose", "talk")->setMandatory(true);
    }

    CLI::Parser parser;
    SharedPtr<CLI::Parameter<>> file;
    SharedPtr<CLI::Parameter<>> extra;
};

} // namespace

TEST(CLIParser, PositionalAndMandatoryEntries)
{
    // Mandatory entries appear unbracketed in the header and the optional extra in brackets. The
    // description column is '-v, --verbose' (13 characters) plus three spaces.
    EXPECT_EQ(PositionalParser().parser.usage(), " --verbose file [extra]\n\n-v, --verbose   talk\n");
    {
        PositionalParser p;
        // A missing mandatory switch is reported as PARSE_ENTRY_OMITTED with its long key, and
        // after the failed parse even the parsed file does not count as given.
        EXPECT_FALSE(p.parser.parse("a.txt"));
        EXPECT_EQ(p.parser.getErrorCode(), CLI::PARSE_ENTRY_OMITTED);
        EXPECT_EQ(p.parser.getErrorText(), "verbose");
        EXPECT_FALSE(p.parser.isGiven(p.file));
    }
    {
        PositionalParser p;
        // A missing positional is PARSE_PARAMETER_OMITTED, with the parameter's name as error
        // text.
        EXPECT_FALSE(p.parser.parse("-v"));
        EXPECT_EQ(p.parser.getErrorCode(), CLI::PARSE_PARAMETER_OMITTED);
        EXPECT_EQ(p.parser.getErrorText(), "file");
    }
    {
        PositionalParser p;
        EXPECT_TRUE(p.parser.parse("-v \"a b.txt\""));
        EXPECT_TRUE(p.parser.isGiven(p.file));
        EXPECT_FALSE(p.parser.isGiven(p.extra));
        EXPECT_EQ(p.file->getValue(), "a b.txt");
    }
    {
        PositionalParser p;
        // Switches may follow the positionals.
        EXPECT_TRUE(p.parser.parse("one two -v"));
        EXPECT_EQ(p.file->getValue(), "one");
        EXPECT_EQ(p.extra->getValue(), "two");
    }
    {
        PositionalParser p;
        // A third bare word has no parameter left to fill.
        EXPECT_FALSE(p.parser.parse("one two three -v"));
        EXPECT_EQ(p.parser.getErrorCode(), CLI::PARSE_TOO_MANY_PARAMETERS);
    }
}

TEST(CLIParser, SecondEntryOfAKeyReplacesTheFirst)
{
    CLI::Parser parser;
    SharedPtr<CLI::Switch> first = parser.addSwitch("a", "alpha", "first");
    // Both entries use the keys a and alpha, and the second replaces the first both in parsing and
    // in the usage text.
    SharedPtr<CLI::Switch> second = parser.addSwitch("a", "alpha", "second");
    EXPECT_TRUE(parser.parse("-a"));
    EXPECT_TRUE(parser.isGiven(second));
    EXPECT_NE(parser.usage().find("second"), std::string::npos);
    EXPECT_EQ(parser.usage().find("first"), std::string::npos);
}

TEST(GameCommandLine, ParsesIntoTheGameSettings)
{
    GameCommandLine line;
    // Each value comes with a has flag, so an empty value can be told apart from an omitted entry.
    ASSERT_TRUE(
        parseGameCommandLine("-e --mapName \"a b.mpa\" --testName ALL --testParams \"x=1 y=2\"", line));
    EXPECT_TRUE(line.editor);
    EXPECT_FALSE(line.strateg);
    EXPECT_TRUE(line.hasMapName);
    EXPECT_EQ(line.mapName, "a b.mpa");
    EXPECT_TRUE(line.hasTestName);
    EXPECT_EQ(line.testName, "ALL");
    EXPECT_FALSE(line.hasTestAdditionalName);
    EXPECT_TRUE(line.hasTestParams);
    EXPECT_EQ(line.testParams, "x=1 y=2");
}

TEST(GameCommandLine, FailureShowsTheUsageBoxOnStandardErrorInTests)
{
    // With this variable set, a failed parse writes a 'Usage info' title line and then the usage
    // message to standard error instead of opening a window. setenv changes the whole process, so
    // later tests see it too.
    setenv("KELMO_NO_MESSAGE_BOX", "1", 1);
    GameCommandLine line;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(parseGameCommandLine("--bogus", line));
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_NE(
        shown.find("Usage info\nUnknown option: --bogus\n\nUsage: kelmo [--editor]"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("--testParams           Text kept for the automatic tests."), std::string::npos);
}

TEST(GameCommandLine, JoinsArgumentsQuotingThoseWithWhiteSpace)
{
    // argv[0] is skipped. Arguments with white space are quoted, an empty one becomes a pair of
    // quotes, and quote marks inside an argument are dropped, so say"hi" becomes sayhi.
    const char* argv[] = { "kelmo", "-e", "--mapName", "my map.mpa", "", "say\"hi\"" };
    EXPECT_EQ(joinArguments(6, argv), "-e --mapName \"my map.mpa\" \"\" sayhi");
    EXPECT_EQ(joinArguments(1, argv), "");
    GameCommandLine line;
    // Joining and then parsing gives back the argument that held a space.
    ASSERT_TRUE(parseGameCommandLine(joinArguments(4, argv), line));
    EXPECT_EQ(line.mapName, "my map.mpa");
}
