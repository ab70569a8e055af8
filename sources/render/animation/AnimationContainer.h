// AnimationContainer: the curves and skinned-mesh animations of the game,
// made, loaded and registered once by name and handed out as counted
// handles. The application makes it at start-up and deletes it at shutdown;
// the tactical level purges what nobody holds when it ends. Main thread only.
#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/Singleton.h"
#include "foundation/resources/Resource.h"

#include <string>

class CCurve;
class CSkinnedMeshAnimation;
class SkinnedMesh;

class AnimationContainer : public ResourceMgr, public QCC::Singleton<AnimationContainer> {
public:
    AnimationContainer() = default;
    ~AnimationContainer() override;

    // The curve of the file; empty for an empty name, a missing or refused
    // file, or a name registered as an animation (logged).
    SharedPtr<CCurve> getCurve(const std::string& name);
    // The animation of the file for the mesh. A registered animation is
    // returned whatever mesh is passed: the first request of a name decides
    // the mesh it is built for. Empty as for curves.
    SharedPtr<CSkinnedMeshAnimation> getSkinnedMeshAnimation(
        const std::string& name, const SharedPtr<SkinnedMesh>& mesh);

private:
    // The registered resource of the name, or a new one of `make` registered
    // and loaded; empty when it does not load (it is unregistered again).
    template <class T, class Make> SharedPtr<T> getOrLoad(const std::string& name, const Make& make);
};
