// Space: the owner of every collision shape of a world. Shapes come from
// per-kind pools filled up front, so that making one during a battle is a pop
// and a copy. The game thread hands shapes in and out through the pending
// lists; they reach the live list, which the step searches, only at the
// synchronisation, while no step runs.
#pragma once

#include "physics/engine/Contact.h"
#include "physics/engine/Shape.h"
#include "physics/engine/SurfaceParameters.h"

#include "foundation/math/Matrix3.h"
#include "foundation/math/Vector3.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Phisics {

class Box;
class Mesh;
class Ray;
class Sphere;
class Terrain;
class Transform;
class WaterPlane;
class World;

class BaseShapePool {
public:
    virtual Shape* acquire() = 0;
    virtual void release(Shape* shape) = 0;
    virtual ~BaseShapePool() = default;
};

// Blocks of T that never move; the free objects are handed out last in,
// first out. A block is one allocation of `blockSize` objects, each made by
// `makeDefault` in place.
template <class T> class ShapePool : public BaseShapePool {
public:
    using Maker = void (*)(T* place);

    ShapePool(int32_t size, Maker maker)
        : blockSize(size)
        , makeDefault(maker)
    {
        grow(blockSize);
    }
    ShapePool(const ShapePool&) = delete;
    ShapePool& operator=(const ShapePool&) = delete;

    ~ShapePool() override
    {
        free.clear();
        for (Block& block : blocks) {
            for (int32_t i = 0; i < block.count; ++i) {
                std::destroy_at(block.objects + i);
            }
            std::allocator<T>().deallocate(block.objects, static_cast<size_t>(block.count));
        }
    }

    Shape* acquire() override
    {
        if (free.empty()) {
            grow(blockSize);
        }
        T* object = free.back();
        free.pop_back();
        return object;
    }

    void release(Shape* shape) override { free.push_back(static_cast<T*>(shape)); }

    virtual void grow(int32_t count)
    {
        Block block { std::allocator<T>().allocate(static_cast<size_t>(count)), count };
        for (int32_t i = 0; i < count; ++i) {
            makeDefault(block.objects + i);
        }
        blocks.insert(blocks.begin(), block);
        free.reserve(free.size() + static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            free.push_back(block.objects + i);
        }
    }

    size_t blockCount() const { return blocks.size(); }
    size_t freeCount() const { return free.size(); }

private:
    struct Block {
        T* objects;
        int32_t count;
    };
    std::vector<Block> blocks;
    int32_t blockSize;
    std::vector<T*> free;
    Maker makeDefault;
};

// What a bounding-box ray cast reports.
struct AABBRayHit {
    float distance = 0.0f;
    Vector3 point;
};

// What a closest-hit ray cast reports.
struct RayCastHit {
    float distance = 0.0f;
    Vector3 point;
    Vector3 normal;
    Shape* shape = nullptr;
};

// May veto a candidate of a closest-hit ray cast.
class RayCastListener {
public:
    virtual ~RayCastListener() = default;
    virtual bool accept(Shape* shape, const Contact& firstContact) = 0;
};

// The caller's filter of a sphere overlap: its first member is the test.
struct OverlapFilter {
    bool (*accept)(OverlapFilter* filter, Shape* shape, const Contact& firstContact) = nullptr;
};

constexpr int kShapeKinds = 9;
constexpr int kCollisionGroups = 32;

class Space {
public:
    explicit Space(World* owner = nullptr);
    Space(const Space&) = delete;
    Space& operator=(const Space&) = delete;

    // Game-thread queries over game placements.
    virtual Shape* rayCastAABB(Ray& ray, AABBRayHit& hit, int32_t groupMask);
    virtual Shape* rayCastClosest(
        Ray& ray, RayCastHit& hit, int32_t groupMask, uint32_t collisionMask, RayCastListener* listener);
    virtual bool overlapAABB(
        const float* box, std::vector<Shape*>& out, int32_t groupMask, uint32_t collisionMask);
    virtual bool overlapSphere(const Vector3& centre, float radius, std::vector<Shape*>& out,
        int32_t groupMask, uint32_t collisionMask, OverlapFilter* filter)
        = 0;
    virtual void setBounds(const float* box, int32_t depthX, int32_t depthY, int32_t depthZ);
    virtual ~Space();
    // The pair search; a space without a broad phase finds nothing.
    virtual int collide(std::vector<Contact>& contacts, float dt);
    virtual void updateFromBodies();
    virtual void clear();
    virtual void sync();
    virtual void remove(Shape* shape);

    Box* createBox(float sizeX, float sizeY, float sizeZ);
    Sphere* createSphere(float radius);
    Ray* createRay(const Vector3& origin, const Vector3& direction);
    Transform* createTransform(
        std::unique_ptr<Shape> child, const Vector3& position, const Matrix3& rotation);
    // From the mesh staging arrays.
    Mesh* createMesh();
    Terrain* createTerrain(const std::vector<float>& heights, int32_t cellSize, const Vector3& position);
    WaterPlane* createWaterPlane(const Vector3& normal, float d);

    // A new name stores a copy; a known one is overwritten in place.
    void registerSurface(const std::string& name, const SurfaceParameters& record);
    void queueRemove(Shape* shape);
    void initShape(Shape* shape);

    BaseShapePool* pool(int32_t kind) const { return pools[static_cast<size_t>(kind)].get(); }

    std::vector<Shape*> liveShapes;
    std::vector<Shape*> pendingAdds;
    std::vector<Shape*> pendingRemovals;
    World* world;
    std::map<std::string, std::unique_ptr<SurfaceParameters>> namedSurfaces;
    SurfaceParameters defaultSurface { 0.5f, 0.1f, 2.0f, 0.0f, 0.0f, 0.1f, 0.1f, false };
    uint8_t groupFilter[kCollisionGroups][kCollisionGroups] = {};
    int32_t maxContactsPerPair = 1000;
    std::array<std::unique_ptr<BaseShapePool>, kShapeKinds> pools;
    std::vector<Shape*> queuedShapes;

protected:
    // Takes the shape out of its body's chain, if it is there.
    static void unlinkFromBody(Shape* shape);
    // A pooled object of the kind, not yet in the pending adds.
    template <class T, class... Args> T* make(int32_t kind, Args&&... args);
};

// Every pool made: 28020 objects in all.
constexpr int32_t kPoolBlockSizes[kShapeKinds] = { 10000, 10000, 0, 2000, 10, 5, 1000, 5000, 5 };

} // namespace Phisics
