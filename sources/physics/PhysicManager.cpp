/*
 * Registers, for the manager's lifetime, a hook that answers ground-height queries through the
 * singleton instance, reading the terrain grid's height at the point's x and z. It returns 0 when
 * no manager or grid exists.
 */
#include "physics/PhysicManager.h"

#include "render/terrain/TerrainGrid.h"

namespace {

float answerGroundHeight(const Vector3& point)
{
    const PhysicManager* manager = PhysicManager::getInstance();
    return manager != nullptr ? manager->getHeight(point) : 0.0f;
}

} // namespace

PhysicManager::PhysicManager()
{
    setGroundHeightHook(&answerGroundHeight);
}

PhysicManager::~PhysicManager()
{
    setGroundHeightHook(nullptr);
}

float PhysicManager::getHeight(const Vector3& point) const
{
    const TerrainGrid* grid = terrainGrid();
    return grid != nullptr ? grid->heightAt(point.x, point.z) : 0.0f;
}
