/*
 * Wraps each scenario suite's creator in a CppUnit test factory and registers it twice: once under
 * "All Tests" and once under the suite's own name. A run picks a registry by name, has it build
 * fresh suites through those factories, and hands them to the text runner. Registration is needed
 * before a run and happens at most once, so runRegisteredAutoTests calls it itself.
 */
#include "autotests/AutoTestRunner.h"

#include "autotests/scenarios/TestSuiteEx.h"
#include "foundation/log/Log.h"

#include <cppunit/TextOutputter.h>
#include <cppunit/extensions/TestFactory.h>
#include <cppunit/extensions/TestFactoryRegistry.h>
#include <cppunit/ui/text/TextTestRunner.h>

#include <memory>
#include <ostream>
#include <vector>

namespace {

constexpr const char* kAllTests = "All Tests";

// A scenario suite made afresh by its creator whenever a run asks for it.
class ScenarioFactory final : public CppUnit::TestFactory {
public:
    explicit ScenarioFactory(TestSuiteEx* (*create)())
        : m_create(create)
    {
    }
    CppUnit::Test* makeTest() override
    {
        TestSuiteEx* suite = m_create != nullptr ? m_create() : nullptr;
        // A null creator or a creator returning null still yields an empty suite, so the registry
        // is never given a null test.
        return suite != nullptr ? suite : new CppUnit::TestSuite("empty");
    }

private:
    TestSuiteEx* (*m_create)();
};

} // namespace

void registerScenarioSuites()
{
    // The registries keep plain pointers: the factories live for the process.
    static std::vector<std::unique_ptr<ScenarioFactory>> factories;
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    for (const auto& [name, create] : getAutotestFactory()) {
        factories.push_back(std::make_unique<ScenarioFactory>(create));
        CppUnit::TestFactoryRegistry::getRegistry(kAllTests).registerFactory(factories.back().get());
        // Each registry gets its own factory object, so every suite is built by two separate
        // factories.
        factories.push_back(std::make_unique<ScenarioFactory>(create));
        CppUnit::TestFactoryRegistry::getRegistry(name).registerFactory(factories.back().get());
    }
}

bool runRegisteredAutoTests(const std::string& name, std::ostream& log)
{
    registerScenarioSuites();
    const std::string registryName = name == "All" ? kAllTests : name;
    CppUnit::Test* test = CppUnit::TestFactoryRegistry::getRegistry(registryName).makeTest();
    if (test->getChildTestCount() == 0) {
        logError("automatic tests: no test is registered under \"%s\"", registryName.c_str());
        log << "No test is registered under \"" << registryName << "\".\n";
        // The suite that makeTest built is the caller's to delete when it is never handed to the
        // runner.
        delete test;
        return true;
    }
    CppUnit::TextTestRunner runner;
    runner.addTest(test);
    runner.setOutputter(new CppUnit::TextOutputter(&runner.result(), log));
    // No waiting for a key: nobody may be there to press it.
    const bool passed = runner.run("", false, true, true);
    // The runner reports true on success; it is inverted so that true means a failure.
    return !passed;
}
