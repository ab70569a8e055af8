// SLCityFish: the figure of a city or a fortification on the strategic map,
// as far as the cities need it so far: its model file, placement, render
// group (lit or not), visibility and pick radius. Drawing it is the map
// figures' work. Main thread only.
#pragma once

#include "foundation/math/Vector3.h"

#include <cstdint>
#include <string>

class SLCityFish {
public:
    static constexpr const char* kRenderGroup = "SLObjectsRender";
    static constexpr const char* kHiliteGroup = "SLCityHilite";

    SLCityFish(int32_t slot, std::string modelFile, const Vector3& position, const Vector3& scale,
        const Vector3& rotation, float pickRadius)
        : m_slot(slot)
        , m_modelFile(std::move(modelFile))
        , m_position(position)
        , m_scale(scale)
        , m_rotation(rotation)
        , m_pickRadius(pickRadius)
    {
    }

    int32_t getSlot() const { return m_slot; }
    const std::string& getModelFile() const { return m_modelFile; }
    const Vector3& getPosition() const { return m_position; }
    const Vector3& getScale() const { return m_scale; }
    const Vector3& getRotation() const { return m_rotation; }
    float getPickRadius() const { return m_pickRadius; }

    const std::string& getRenderGroup() const { return m_renderGroup; }
    void setRenderGroup(const char* group) { m_renderGroup = group; }
    bool isShown() const { return m_shown; }
    void show(bool on) { m_shown = on; }

private:
    int32_t m_slot;
    std::string m_modelFile;
    Vector3 m_position;
    Vector3 m_scale;
    Vector3 m_rotation;
    float m_pickRadius;
    std::string m_renderGroup = kRenderGroup;
    bool m_shown = true;
};
