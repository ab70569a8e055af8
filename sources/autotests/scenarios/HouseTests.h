// Scenario tests of maps and houses: loading a map, creating, using and
// destroying houses. So far the suites the test registry makes by name.
#pragma once

#include "autotests/scenarios/TestSuiteEx.h"

namespace MapTestnmspc {

class MapTest : public TestSuiteEx {
public:
    MapTest()
        : TestSuiteEx("MapTest")
    {
    }
};

} // namespace MapTestnmspc

namespace CreateHousenmspc {

class CreateHouse : public TestSuiteEx {
public:
    CreateHouse()
        : TestSuiteEx("CreateHouse")
    {
    }
};

} // namespace CreateHousenmspc

namespace HousesFuncsnmspc {

class HousesFuncs : public TestSuiteEx {
public:
    HousesFuncs()
        : TestSuiteEx("HousesFuncs")
    {
    }
};

} // namespace HousesFuncsnmspc

namespace HouseDestructionnmspc {

class HouseDestruction : public TestSuiteEx {
public:
    HouseDestruction()
        : TestSuiteEx("HouseDestruction")
    {
    }
};

} // namespace HouseDestructionnmspc

namespace HouseTestnmspc {

class HouseTest : public TestSuiteEx {
public:
    HouseTest()
        : TestSuiteEx("HouseTest")
    {
    }
};

} // namespace HouseTestnmspc
