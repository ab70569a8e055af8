// Scenario tests of tanks: firing, fighting and moving. So far the suites the
// test registry makes by name.
#pragma once

#include "autotests/scenarios/TestSuiteEx.h"

namespace TankTestnmspc {

class TankTest : public TestSuiteEx {
public:
    TankTest()
        : TestSuiteEx("TankTest")
    {
    }
};

} // namespace TankTestnmspc

namespace TankFightTestnmspc {

class TankFightTest : public TestSuiteEx {
public:
    TankFightTest()
        : TestSuiteEx("TankFightTest")
    {
    }
};

} // namespace TankFightTestnmspc

namespace TanksMovementTestnmspc {

class TanksMovementTest : public TestSuiteEx {
public:
    TanksMovementTest()
        : TestSuiteEx("TanksMovementTest")
    {
    }
};

} // namespace TanksMovementTestnmspc
