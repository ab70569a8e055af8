// The engine (a 1024 x 768 null device, the toolkit) and the application
// with an input object, run in a temporary folder; the application's hooks
// are put back afterwards. Fixtures derive from it, call its SetUp and
// TearDown around their own, and create the input's devices they need.
#pragma once

#include "app/AppHooks.h"
#include "app/CInterfaceAll.h"
#include "app/CTorvane.h"
#include "app/input/CDirectInput8.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace testing_support {

class EngineApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedHooks = appHooks();
        ASSERT_TRUE(CInterfaceAll::startUp(EngineStartUpRecord()));
        application = std::make_unique<CTorvane>(u"Torvane", 0.0001f);
        input = std::make_unique<CDirectInput8>();
    }
    void TearDown() override
    {
        input.reset();
        application.reset();
        CInterfaceAll::shutDown();
        appHooks() = savedHooks;
    }

public:
    TempDir temp;
    ScopedCurrentDirectory folder { temp.path() };
    AppHooks savedHooks;
    std::unique_ptr<CTorvane> application;
    std::unique_ptr<CDirectInput8> input;
};

} // namespace testing_support
