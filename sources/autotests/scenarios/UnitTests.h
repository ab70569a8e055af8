// Scenario tests of units: creating every unit kind, level of detail,
// animations and mounted guns. So far the suites the test registry makes by
// name.
#pragma once

#include "autotests/scenarios/TestSuiteEx.h"

namespace CreateUnitsnmspc {

class CreateUnits : public TestSuiteEx {
public:
    CreateUnits()
        : TestSuiteEx("CreateUnits")
    {
    }
};

} // namespace CreateUnitsnmspc

namespace UnitLODTestnmspc {

class UnitLODTest : public TestSuiteEx {
public:
    UnitLODTest()
        : TestSuiteEx("UnitLODTest")
    {
    }
};

} // namespace UnitLODTestnmspc

namespace TestsForUnitsnmspc {

class TestsForUnits : public TestSuiteEx {
public:
    TestsForUnits()
        : TestSuiteEx("TestsForUnits")
    {
    }
};

} // namespace TestsForUnitsnmspc

namespace PlayAnimationnmspc {

class PlayAnimation : public TestSuiteEx {
public:
    PlayAnimation()
        : TestSuiteEx("PlayAnimation")
    {
    }
};

} // namespace PlayAnimationnmspc

namespace UnitCannonsTest_Rotatenmspc {

class UnitCannonsTest_Rotate : public TestSuiteEx {
public:
    UnitCannonsTest_Rotate()
        : TestSuiteEx("UnitCannonsTest_Rotate")
    {
    }
};

} // namespace UnitCannonsTest_Rotatenmspc

namespace UnitCannonsTest_Shootnmspc {

class UnitCannonsTest_Shoot : public TestSuiteEx {
public:
    UnitCannonsTest_Shoot()
        : TestSuiteEx("UnitCannonsTest_Shoot")
    {
    }
};

} // namespace UnitCannonsTest_Shootnmspc
