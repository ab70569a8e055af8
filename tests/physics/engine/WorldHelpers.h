// Worlds for the tests of bodies, the solver and the synchronisation: boxes
// and spheres on bodies, a ground without body.
#pragma once

#include "physics/engine/Body.h"
#include "physics/engine/Box.h"
#include "physics/engine/Mass.h"
#include "physics/engine/RadixSpace.h"
#include "physics/engine/Sphere.h"
#include "physics/engine/Terrain.h"
#include "physics/engine/World.h"

#include <vector>

namespace physics_test {

// A dynamic box of mass 1 with its inertia, live after the next sync.
inline Phisics::Body* dynamicBox(Phisics::World& world, const Vector3& position, const Vector3& size)
{
    Phisics::Body* body = world.createBody();
    Phisics::Box* box = world.getSpace()->createBox(size.x, size.y, size.z);
    body->setPosition(position);
    Phisics::Mass mass;
    mass.setBoxTotal(1.0f, size.x, size.y, size.z);
    body->setMass(mass);
    world.attachShape(body, box);
    return body;
}

inline Phisics::Body* dynamicSphere(Phisics::World& world, const Vector3& position, float radius)
{
    Phisics::Body* body = world.createBody();
    Phisics::Sphere* sphere = world.getSpace()->createSphere(radius);
    body->setPosition(position);
    Phisics::Mass mass;
    mass.setBoxTotal(1.0f, radius, radius, radius);
    body->setMass(mass);
    world.attachShape(body, sphere);
    return body;
}

// A static box without body, its top at y = 0.
inline Phisics::Box* groundBox(Phisics::World& world, float halfWidth = 50.0f)
{
    Phisics::Box* ground = world.getSpace()->createBox(2 * halfWidth, 2, 2 * halfWidth);
    ground->setPosition(Vector3(0, -1, 0));
    return ground;
}

// A height field of 16 x 16 samples, cells of 8, gently waved, round the origin.
inline Phisics::Terrain* groundTerrain(Phisics::World& world)
{
    std::vector<float> heights(256);
    for (int z = 0; z < 16; ++z) {
        for (int x = 0; x < 16; ++x) {
            heights[static_cast<size_t>(z * 16 + x)] = 0.5f * static_cast<float>((x * 7 + z * 3) % 5) - 1.0f;
        }
    }
    return world.getSpace()->createTerrain(heights, 8, Vector3(-60, 0, -60));
}

} // namespace physics_test
