// SLPathRO: a dotted line of flat square dots on the ground of the
// strategic map: a person's planned path, the link between a displaced
// figure and its true position, sea routes and found routes. Dots are laid
// from the destination back toward the start, one every `spacing` units
// of each segment; as the walker goes on, the dots behind it count as
// passed and vanish (or, with showPassed, only they are drawn).
//
// The owner adds it to a render layer (addToLayer: then it takes itself out
// again when deleted) and shows or hides it with setEnabled (it starts
// hidden). A spacing of
// 0 or less lays no dots (logged once). Main thread only.
#pragma once

#include "StrategicLevel/visuals/SLGroundQuad.h"
#include "foundation/math/Vector3.h"
#include "render/objects/CRenderObject.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class SLPathRO : public CRenderObject {
public:
    static constexpr size_t kReservedQuads = 200;
    static constexpr float kDotLift = 3.0f;

    // The application's strategic scene when none is given (none in tests).
    explicit SLPathRO(CSceneManager* sceneManager = defaultScene());
    ~SLPathRO() override;

    // The strategic scene of the running application, or null.
    static CSceneManager* defaultScene();

    // Keeps the name and holds the container's texture of it.
    void setTextureName(const std::string& name, D3DFORMAT format, uint32_t mipLevels) override;
    // Every dot anew: the points are start followed by `path`, walked from
    // the last back to the start; the destination's dot has endDotSize.
    void buildPoints(float dotSize, float endDotSize, float spacing, const Vector3& start,
        const std::vector<Vector3>& path, const std::string& textureName);
    // The figure link: the points from `from` to `to`.
    void buildLine(float dotSize, float endDotSize, float spacing, const Vector3& from, const Vector3& to,
        const std::string& textureName);
    // The dots a walker at (x, z) has reached count as passed.
    void UpdatePoints(float x, float z);
    void clearPoints();

    // The form the movable objects call: start, its path, the texture, then
    // the sizes and the spacing.
    void buildPoints(const Vector3& from, const std::deque<Vector3>& points, const std::string& texture,
        float dotSize, float destinationSize, float spacing);
    void UpdatePoints(const Vector3& pos) { UpdatePoints(pos.x, pos.z); }

    // Lists itself in the layer of its scene (false without one) and takes
    // itself out of the scene's lists, undeleted, when deleted.
    bool addToLayer(int32_t layer);
    // Out of the scene's lists again, undeleted.
    void removeFromLayer();
    void show() { setEnabled(true); }
    void hide() { setEnabled(false); }
    bool isShown() { return isEnabled(); }

    void Render(Effect* effect) override;
    void Render_cam(CBaseCamera* camera) override;
    bool isVisible(const CBaseCamera*) override { return true; }
    HRESULT onResetDevice(IDirect3DDevice9*) override { return 0; }
    HRESULT onLostDevice() override { return 0; }

    const std::vector<SLGroundQuad>& getQuads() const { return m_quads; }
    const std::vector<SLGroundQuad>& getDots() const { return m_quads; }
    const std::string& getTexture() const { return getTextureName(); }
    const SharedPtr<CTexture>& getTextureHandle() const { return m_dotTexture; }
    int32_t getPassedCount() const { return m_passedCount; }
    float getSpacing() const { return m_spacing; }
    // The range the display draws: [first, first + count).
    void getDrawRange(size_t& first, size_t& count) const;
    int32_t getLayer() const { return m_layer; }

    bool showPassed = false;

private:
    SharedPtr<CTexture> m_dotTexture;
    std::string m_heldTexture;
    std::vector<SLGroundQuad> m_quads;
    int32_t m_passedCount = 0;
    float m_spacing = 0.0f;
    int32_t m_layer = -1;
};
