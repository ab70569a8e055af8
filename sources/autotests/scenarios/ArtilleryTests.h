// Scenario tests of crewed guns: building, turning, firing, capturing and
// losing them. So far the suites the test registry makes by name.
#pragma once

#include "autotests/scenarios/TestSuiteEx.h"

namespace ArtilleryTestnmspc {

class ArtilleryTest : public TestSuiteEx {
public:
    ArtilleryTest()
        : TestSuiteEx("ArtilleryTest")
    {
    }
};

} // namespace ArtilleryTestnmspc

namespace CaptureGunTestnmspc {

class CaptureGunTest : public TestSuiteEx {
public:
    CaptureGunTest()
        : TestSuiteEx("CaptureGunTest")
    {
    }
};

} // namespace CaptureGunTestnmspc

namespace RotateTestArtillerynmspc {

class RotateTestArtillery : public TestSuiteEx {
public:
    RotateTestArtillery()
        : TestSuiteEx("RotateTestArtillery")
    {
    }
};

} // namespace RotateTestArtillerynmspc

namespace ShootTestArtillerynmspc {

class ShootTestArtillery : public TestSuiteEx {
public:
    ShootTestArtillery()
        : TestSuiteEx("ShootTestArtillery")
    {
    }
};

} // namespace ShootTestArtillerynmspc

namespace CleanUpnmspc {

class CleanUp : public TestSuiteEx {
public:
    CleanUp()
        : TestSuiteEx("CleanUp")
    {
    }
};

} // namespace CleanUpnmspc

namespace DeathTestArtrillerynmspc {

class DeathTestArtrillery : public TestSuiteEx {
public:
    DeathTestArtrillery()
        : TestSuiteEx("DeathTestArtrillery")
    {
    }
};

} // namespace DeathTestArtrillerynmspc
