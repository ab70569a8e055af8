// Scenario tests of soldiers and squads: trenches, firing, sending squads and
// placing units. So far the suites the test registry makes by name.
#pragma once

#include "autotests/scenarios/TestSuiteEx.h"

namespace TrenchTestnmspc {

class TrenchTest : public TestSuiteEx {
public:
    TrenchTest()
        : TestSuiteEx("TrenchTest")
    {
    }
};

} // namespace TrenchTestnmspc

namespace TestsSoldiersnmspc {

class TestsSoldiers : public TestSuiteEx {
public:
    TestsSoldiers()
        : TestSuiteEx("TestsSoldiers")
    {
    }
};

} // namespace TestsSoldiersnmspc

namespace SendingSquadsTestnmspc {

class SendingSquadsTest : public TestSuiteEx {
public:
    SendingSquadsTest()
        : TestSuiteEx("SendingSquadsTest")
    {
    }
};

} // namespace SendingSquadsTestnmspc

namespace SetUnitsInPosnmspc {

class SetUnitsInPos : public TestSuiteEx {
public:
    SetUnitsInPos()
        : TestSuiteEx("SetUnitsInPos")
    {
    }
};

} // namespace SetUnitsInPosnmspc

namespace TestBaelricIslandsnmspc {

class TestBaelricIslands : public TestSuiteEx {
public:
    TestBaelricIslands()
        : TestSuiteEx("TestBaelricIslands")
    {
    }
};

} // namespace TestBaelricIslandsnmspc
