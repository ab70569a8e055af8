/*
 * Hands out curves and skinned-mesh animations by name: one already registered is returned, and a
 * new one is made, registered and loaded on first request.
 */
#include "render/animation/AnimationContainer.h"

#include "foundation/log/Log.h"
#include "render/animation/CCurve.h"
#include "render/animation/CSkinnedMeshAnimation.h"
#include "render/mesh/SkinnedMesh.h"

AnimationContainer::~AnimationContainer() = default;

// A name held by the other kind of resource is refused, not cast. A resource that fails to load is
// unregistered, so the next request for that name makes and loads it again.
template <class T, class Make>
SharedPtr<T> AnimationContainer::getOrLoad(const std::string& name, const Make& make)
{
    if (name.empty()) {
        return SharedPtr<T>();
    }
    SharedPtr<Resource> found = findByName(name);
    if (found) {
        if (dynamic_cast<T*>(found.get()) == nullptr) {
            logWarning("AnimationContainer: \"%s\" is registered as another kind of animation", name.c_str());
            return SharedPtr<T>();
        }
        return found.staticCast<T>();
    }
    SharedPtr<Resource> made(make());
    addResource(made, name);
    made->load(nullptr, 0);
    if (!made->isLoaded()) {
        unregisterResource(made);
        return SharedPtr<T>();
    }
    return made.staticCast<T>();
}

SharedPtr<CCurve> AnimationContainer::getCurve(const std::string& name)
{
    return getOrLoad<CCurve>(name, [&name] { return new CCurve(name); });
}

SharedPtr<CSkinnedMeshAnimation> AnimationContainer::getSkinnedMeshAnimation(
    const std::string& name, const SharedPtr<SkinnedMesh>& mesh)
{
    // The mesh is captured by reference and used only when the name is not yet registered.
    return getOrLoad<CSkinnedMeshAnimation>(name, [&] { return new CSkinnedMeshAnimation(name, mesh); });
}
