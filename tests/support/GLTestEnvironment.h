// The virtual display of a GL test program: one Xvfb for the whole program,
// started before its first case and stopped after its last, once every
// window and device is gone (and with them SDL's connection to it).
//
// Including this header registers the environment, once per program. Each
// case then begins with
//     if (!testing_support::GLTestEnvironment::ready()) {
//         GTEST_SKIP() << "...";
//     }
#pragma once

#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

class GLTestEnvironment : public testing::Environment {
public:
    // Starts the display and points DISPLAY and the render back end at it.
    void SetUp() override
    {
        display() = std::make_unique<VirtualDisplay>();
        useGLBackendOn(*display());
    }
    void TearDown() override { display().reset(); }

    // Whether the display is up and the GL back end chosen.
    static bool ready() { return display() != nullptr && !display()->display().empty(); }

private:
    static std::unique_ptr<VirtualDisplay>& display()
    {
        static std::unique_ptr<VirtualDisplay> shared;
        return shared;
    }
};

// Header only, so that only the programs that include it get a display.
inline testing::Environment* const glTestEnvironment
    = testing::AddGlobalTestEnvironment(new GLTestEnvironment());

} // namespace testing_support
