// The level's message store for tests that post news without a level: the
// level's own store while one exists, otherwise one kept here.
#pragma once

#include "StrategicLevel/messages/SLMessageManager.h"

#include <memory>

namespace testing_support {

inline SLMessageManager& messageStore()
{
    if (SLMessageManager* store = SLMessageManager::getInstance()) {
        return *store;
    }
    static std::unique_ptr<SLMessageManager> own;
    own = std::make_unique<SLMessageManager>();
    return *own;
}

} // namespace testing_support
