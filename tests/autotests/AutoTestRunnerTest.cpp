// The automatic tests named on the command line: CppUnit's registries by
// name, the log file beside the game folder, and the result as the main
// loop's (and so the process's) code.
#include "autotests/AutoTestRunner.h"

#include "app/AppHooks.h"
#include "app/CTorvane.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "support/TempDir.h"

#include <cppunit/TestAssert.h>
#include <cppunit/TestCaller.h>
#include <cppunit/TestFixture.h>
#include <cppunit/TestSuite.h>
#include <cppunit/extensions/TestFactoryRegistry.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

using testing_support::ScopedCurrentDirectory;
using testing_support::TempDir;

namespace {

class PassingCheck : public CppUnit::TestFixture {
public:
    void sumsAdd() { CPPUNIT_ASSERT_EQUAL(4, 2 + 2); }
};

class FailingCheck : public CppUnit::TestFixture {
public:
    void sumsAddWrongly() { CPPUNIT_ASSERT_EQUAL(5, 2 + 2); }
};

// A registry of that name with one suite of one case.
template <class Fixture> class OneCaseFactory : public CppUnit::TestFactory {
public:
    // Registers itself in the process-wide registry named after the case. The registry keeps only
    // this pointer, so the factory has to live as long as that registry is used, which the globals
    // below do.
    OneCaseFactory(const char* name, void (Fixture::*method)())
        : m_name(name)
        , m_method(method)
    {
        CppUnit::TestFactoryRegistry::getRegistry(name).registerFactory(this);
    }
    CppUnit::Test* makeTest() override
    {
        auto* suite = new CppUnit::TestSuite(m_name);
        // The case is named "<name>::case", the text a failing run's log is searched for below.
        suite->addTest(new CppUnit::TestCaller<Fixture>(m_name + "::case", m_method));
        return suite;
    }

private:
    std::string m_name;
    void (Fixture::*m_method)();
};

// Built during static initialisation, so both registries exist before any test runs.
// "PassingCheck" and "FailingCheck" are the exact names the tests put in testName.
OneCaseFactory<PassingCheck> g_passing("PassingCheck", &PassingCheck::sumsAdd);
OneCaseFactory<FailingCheck> g_failing("FailingCheck", &FailingCheck::sumsAddWrongly);

// Reads the whole file into a string; a missing file gives an empty string, which then fails the
// searches that follow.
std::string readText(const std::filesystem::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The application in a game folder, one level below the folder where the
// logs go ("../AutoTests/"), with the tests allowed and the runner hooked.
class AutoTests : public ::testing::Test {
protected:
    // Creates and enters a "game" subfolder of the temporary root, so "../AutoTests/" resolves
    // inside the root. Hooks are saved before being replaced.
    void SetUp() override
    {
        std::filesystem::create_directory(root.path() / "game");
        folder = std::make_unique<ScopedCurrentDirectory>(root.path() / "game");
        savedHooks = appHooks();
        appHooks().runAutoTests = runRegisteredAutoTests;
        cv_d_existHackHotKey->setBool(true);
        application = std::make_unique<CTorvane>(u"Torvane", 0.0001f);
    }
    // Undoes SetUp in reverse: the application is destroyed while the switch and hooks it was
    // built with are still in place, and the working directory is restored last.
    void TearDown() override
    {
        application.reset();
        cv_d_existHackHotKey->setBool(false);
        appHooks() = savedHooks;
        folder.reset();
    }
    // Where the runner is expected to write the log: "<name>.log" in AutoTests beside the game
    // folder.
    std::filesystem::path logOf(const std::string& name) const
    {
        return root.path() / "AutoTests" / (name + ".log");
    }

    TempDir root;
    std::unique_ptr<ScopedCurrentDirectory> folder;
    AppHooks savedHooks;
    std::unique_ptr<CTorvane> application;
};

TEST_F(AutoTests, APassingTestGivesZeroAndAFailingOneNotZero)
{
    application->testName = "PassingCheck";
    // Each Run uses the current testName, so one application serves both runs in turn.
    EXPECT_EQ(application->Run(), 0);
    const std::string passed = readText(logOf("PassingCheck"));
    EXPECT_NE(passed.find("OK (1 tests)"), std::string::npos) << passed;

    application->testName = "FailingCheck";
    EXPECT_NE(application->Run(), 0);
    const std::string failed = readText(logOf("FailingCheck"));
    EXPECT_NE(failed.find("!!!FAILURES!!!"), std::string::npos) << failed;
    EXPECT_NE(failed.find("FailingCheck::case"), std::string::npos) << failed;
}

TEST_F(AutoTests, TheRunnerNeverWaitsForAKey)
{
    // A night run has nobody at the keyboard: a key waited for would hang it.
    std::istringstream keys("x");
    // std::cin now reads a one-key stream. It is restored before the checks so a failure cannot
    // leave the process without its real input.
    std::streambuf* const savedInput = std::cin.rdbuf(keys.rdbuf());
    application->testName = "PassingCheck";
    const int32_t code = application->Run();
    std::cin.rdbuf(savedInput);
    EXPECT_EQ(code, 0);
    // The 'x' still being next shows nothing consumed it.
    EXPECT_EQ(keys.peek(), 'x') << "the runner read a key";
}

TEST_F(AutoTests, TheAdditionalNameJoinsTheLogNameAndAReRunTruncatesIt)
{
    application->testName = "PassingCheck";
    application->testAdditionalName = "_night";
    std::filesystem::create_directory(root.path() / "AutoTests");
    // A 10000-character log of 'x' left from an earlier run: had the runner appended instead of
    // truncating, an 'x' would remain.
    std::ofstream(logOf("PassingCheck_night")) << std::string(10000, 'x');
    EXPECT_EQ(application->Run(), 0);
    const std::string log = readText(logOf("PassingCheck_night"));
    EXPECT_EQ(log.find('x'), std::string::npos) << "the old log is replaced";
    EXPECT_NE(log.find("OK (1 tests)"), std::string::npos);
}

TEST_F(AutoTests, NamesThatWouldPutTheLogElsewhereAreRefused)
{
    const struct {
        const char* name;
        const char* additional;
    } cases[] = {
        { "../PassingCheck", "" },
        { "sub/PassingCheck", "" },
        { "sub\\PassingCheck", "" },
        { "..", "" },
        { "PassingCheck", "/../../escape" },
        { "PassingCheck", "..\\x" },
    };
    // Both the name and the additional part are checked, with either slash or backslash and with
    // "..".
    for (const auto& c : cases) {
        application->testName = c.name;
        application->testAdditionalName = c.additional;
        QCC::LogCapture log;
        EXPECT_NE(application->Run(), 0) << c.name << c.additional;
        EXPECT_TRUE(log.contains("would put the log outside", "ERROR")) << c.name << c.additional;
    }
    // Refusal happens before any folder is made, so no case creates AutoTests.
    EXPECT_FALSE(std::filesystem::exists(root.path() / "AutoTests")) << "nothing was written";
}

TEST_F(AutoTests, AnUnknownNameFailsAndOnlyExactlyAllMeansEveryTest)
{
    // "Allx" and "all" show that only the exact, case-sensitive "All" selects every test.
    for (const char* name : { "NoSuchTest", "Allx", "all" }) {
        application->testName = name;
        QCC::LogCapture log;
        EXPECT_NE(application->Run(), 0) << name;
        EXPECT_TRUE(log.contains("no test is registered", "ERROR")) << name;
    }
    std::ostringstream report;
    // The "All Tests" registry is process-wide, so the factory is added only for this call and
    // removed straight after. Here a passing run makes the call answer false.
    CppUnit::TestFactoryRegistry::getRegistry("All Tests").registerFactory(&g_passing);
    EXPECT_FALSE(runRegisteredAutoTests("All", report)) << report.str();
    CppUnit::TestFactoryRegistry::getRegistry("All Tests").unregisterFactory(&g_passing);
    EXPECT_NE(report.str().find("OK ("), std::string::npos) << report.str();
}

} // namespace
