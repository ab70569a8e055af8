// AnimationContainer: the animation resources, shared by name. The
// application makes it at start-up and deletes it at shutdown.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/resources/Resource.h"

class AnimationContainer : public ResourceMgr, public QCC::Singleton<AnimationContainer> {
public:
    AnimationContainer() = default;
};
