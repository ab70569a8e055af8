// The test browser's view of the scenario registry. Some scenario tests are
// only reached through the suites that contain them; their names are kept in
// a set beside the browser, which leaves them out of its top level.
#pragma once

#include <set>
#include <string>
#include <vector>

// An in-game test browser. So far it is what the object repository keeps of
// it: a named object deleted through its base.
class GUITestRunner {
public:
    explicit GUITestRunner(const std::string& name);
    virtual ~GUITestRunner();
    GUITestRunner(const GUITestRunner&) = delete;
    GUITestRunner& operator=(const GUITestRunner&) = delete;

    const std::string& getName() const { return m_name; }

private:
    std::string m_name;
};

// Names of the scenario tests that other suites contain. Made on first use;
// filled by static registration.
std::set<std::string>& getNestedAutotestNames();

// Empties `names` and fills it with the scenario registry's names that belong
// at the top level (every name not in the nested set), in registry order.
void collectTopLevelAutotestNames(std::vector<std::string>& names);
