// The test browser, the nested-test set and the browser's top level.
#include "autotests/GUITestRunner.h"

#include "autotests/scenarios/TestSuiteEx.h"

GUITestRunner::GUITestRunner(const std::string& name)
    : m_name(name)
{
}

GUITestRunner::~GUITestRunner() = default;

std::set<std::string>& getNestedAutotestNames()
{
    static std::set<std::string> names;
    return names;
}

void collectTopLevelAutotestNames(std::vector<std::string>& names)
{
    names.clear();
    const std::set<std::string>& nested = getNestedAutotestNames();
    for (const auto& entry : getAutotestFactory()) {
        if (nested.count(entry.first) == 0) {
            names.push_back(entry.first);
        }
    }
}
