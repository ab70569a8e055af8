// The automatic tests run from the command line: the tests registered in
// CppUnit's test-factory registry of the given name ("All" stands for "All
// Tests", where every scenario suite is), run by the text test runner with
// its report written to the log stream and its progress to standard output.
#pragma once

#include <iosfwd>
#include <string>

// True when a test failed, or when the registry of that name holds no test
// (a misspelt name must not pass). Never waits for a key.
bool runRegisteredAutoTests(const std::string& name, std::ostream& log);

// Puts every scenario suite of the test registry into CppUnit's "All Tests"
// registry and into a registry under its own name; once per process.
void registerScenarioSuites();
