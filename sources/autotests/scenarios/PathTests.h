// Scenario tests of paths: sending units with Shift held and tank routes. So
// far the suites the test registry makes by name.
#pragma once

#include "autotests/scenarios/TestSuiteEx.h"

namespace TestSendUnitWithShiftnmspc {

class TestSendUnitWithShift : public TestSuiteEx {
public:
    TestSendUnitWithShift()
        : TestSuiteEx("TestSendUnitWithShift")
    {
    }
};

} // namespace TestSendUnitWithShiftnmspc

namespace TankPathTestnmspc {

class TankPathTest : public TestSuiteEx {
public:
    TankPathTest()
        : TestSuiteEx("TankPathTest")
    {
    }
};

} // namespace TankPathTestnmspc
