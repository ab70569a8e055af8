// The draw queues of model instances as the scene's frame uses them: once a
// pass the model instances the camera sees are gathered into 20 numbered
// queues by render category, and chosen queues are then appended to the
// draw queue. The instances themselves come with the models; until they
// exist the search finds none and every queue stays empty. Main thread only.
#pragma once

#include <cstdint>

class CBaseCamera;

namespace Scene {

class VisibiltyMgr;

class ModelInst {
public:
    static constexpr int32_t kQueueCount = 20;

    // Gathers the model instances inside the camera's view from the
    // visibility manager into the queues ("modelInst find").
    static void findVisible(const CBaseCamera* camera, VisibiltyMgr* visibilityManager);
    // Appends queue `queue` to the draw queue: mode 0 in gathering order, 1
    // nearest to the camera first, 2 farthest first ("modelInst collect").
    static void collectQueue(int32_t queue, int32_t mode);
    // What the last search put into a queue; 0 outside 0..19.
    static int32_t queueCount(int32_t queue);
};

} // namespace Scene
