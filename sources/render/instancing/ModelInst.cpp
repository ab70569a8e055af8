/*
 * The search and the collection only open their profiler scopes, and every queue count is 0,
 * whatever the queue.
 */
#include "render/instancing/ModelInst.h"

#include "foundation/profiler/Profiler.h"

namespace Scene {

void ModelInst::findVisible(const CBaseCamera*, VisibiltyMgr*)
{
    PROFILE_SCOPE("modelInst find");
}

void ModelInst::collectQueue(int32_t, int32_t)
{
    PROFILE_SCOPE("modelInst collect");
}

int32_t ModelInst::queueCount(int32_t)
{
    return 0;
}

} // namespace Scene
