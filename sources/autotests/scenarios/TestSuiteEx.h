// TestSuiteEx: the base of the game's scenario tests, and the registry of
// tests by name from which the test browser builds its tree. So far a suite is
// what the registry needs: a CppUnit suite named after the name it is
// registered under, made by name and deleted through its base.
#pragma once

#include "commands/factory/Factory.h"

#include <cppunit/TestSuite.h>
#include <string>

class TestSuiteEx : public CppUnit::TestSuite {
public:
    explicit TestSuiteEx(const std::string& name);
};

// Scenario tests by name ("TankTest", "HouseTest" ...); each creator makes a
// new suite, or null without memory. Made on first call.
Factory<TestSuiteEx>& getAutotestFactory();
