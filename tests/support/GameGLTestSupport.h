// A game started in a test folder and drawn by the GL back end under the
// virtual display, with its frames read back: the base of the tests that
// look at the running game's screen.
#pragma once

#include "foundation/cvars/CVarCatalogue.h"
#include "support/GLTestEnvironment.h"
#include "support/GameFolderSupport.h"
#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <vector>

namespace testing_support {

// Mesa's software driver is kept loaded for the program: unloading it
// between games leaves its threads behind (see the scenery GL tests).
inline void* const g_gameGLSoftwareDriver = dlopen("swrast_dri.so", RTLD_NOW | RTLD_NODELETE) != nullptr
    ? nullptr
    : dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);

class GameGLTest : public GameFolderTest {
protected:
    void SetUp() override
    {
        if (!GLTestEnvironment::ready()) {
            GTEST_SKIP() << "no virtual display";
        }
    }
    void TearDown() override
    {
        GameFolderTest::TearDown();
        cv_d_grPerf->setBool(false);
        cv_d_existHackHotKey->setBool(false);
    }

    // Two frames drawn (the second with everything that joined in the
    // first), saved under the name and read back.
    std::vector<uint32_t> frame(const char* name)
    {
        application->Render();
        application->Render();
        saveScreenshot(renderDevice, name);
        return readBackBuffer(renderDevice, width, height);
    }

    int width = 0;
    int height = 0;
};

} // namespace testing_support
