// InstanceBufferContainer: the instance buffers of instanced drawing, shared
// by name. The application makes it at start-up and deletes it at shutdown.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/resources/Resource.h"

class InstanceBufferContainer : public ResourceMgr, public QCC::Singleton<InstanceBufferContainer> {
public:
    InstanceBufferContainer() = default;
};
