// The scenario suite base and the registry of scenario tests.
#include "autotests/scenarios/TestSuiteEx.h"

TestSuiteEx::TestSuiteEx(const std::string& name)
    : CppUnit::TestSuite(name)
{
}

Factory<TestSuiteEx>& getAutotestFactory()
{
    static Factory<TestSuiteEx> registry;
    return registry;
}
