// GUI materials: how an element's quad is textured and blended.
//
// A Material holds techniques, a technique passes, a pass colours, blending,
// depth and culling settings and texture units; a texture unit names one
// texture or the frames of an animation and says how its colour and alpha
// combine with the colour beneath. The repaint uses the first pass of the
// first technique and that pass's first unit. The numbers stored are the
// Direct3D 9 enumeration values (blend factors, compare functions, texture
// operations and arguments, cull and address modes).
//
// Each object owns what it holds; the back pointers (unit to pass, pass to
// technique, technique to material) are plain. Materials belong to the
// MaterialManager and live until it goes. Main thread only.
#pragma once

#include "foundation/math/Color.h"
#include "foundation/resources/Resource.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gui_elements {

class Material;
class Pass;
class Technique;

// The part of a texture a panel maps onto its quad, in texture coordinates.
struct TextureRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 1.0f;
    float bottom = 1.0f;
};

// A texture-stage operation with its two arguments and manual values.
struct StageBlend {
    int32_t operation = 4; // modulate
    int32_t source1 = 2; // texture
    int32_t source2 = 1; // current
    Color colourArg1 { 1.0f, 1.0f, 1.0f, 1.0f };
    Color colourArg2 { 1.0f, 1.0f, 1.0f, 1.0f };
    float alphaArg1 = 1.0f;
    float alphaArg2 = 1.0f;
    float factor = 0.0f;
};

// Frames of an animation beyond this are dropped.
constexpr int32_t kMaxTextureFrames = 50;

class TextureUnit {
public:
    explicit TextureUnit(Pass* parent);

    // One frame.
    void setTextureName(const std::string& name);
    // "fire.dds", 3 gives "fire_0.dds", "fire_1.dds", "fire_2.dds".
    void setAnimatedTextureName(const std::string& name, int32_t count, float frameTime);
    // The first `count` names as frames.
    void setAnimatedTextureNames(const std::vector<std::string>& names, int32_t count, float frameTime);
    // Simple forms: replace (0), add (1), modulate (2), alpha_blend (3).
    void setColourOperation(int32_t simpleOperation);
    // A white diffuse turns add into modulate and a black one modulate into
    // add, as the pass stands when this is called.
    void setColourOperationEx(const Color& colour1, const Color& colour2, int32_t operation, int32_t source1,
        int32_t source2, float factor);
    void setAlphaOperation(
        int32_t operation, int32_t source1, int32_t source2, float alpha1, float alpha2, float factor);

    Pass* getParent() const { return m_parent; }
    const std::vector<std::string>& getFrameNames() const { return m_frameNames; }
    // The name of frame i, or "" outside the list.
    const std::string& getFrameName(size_t index) const;
    int32_t getFrameCount() const { return m_frameCount; }
    int32_t getCurrentFrame() const { return m_currentFrame; }
    float getFrameTime() const { return m_frameTime; }
    int32_t getTexCoordSet() const { return m_texCoordSet; }
    void setTexCoordSet(int32_t set) { m_texCoordSet = set; }
    int32_t getTextureAddressingMode() const { return m_addressingMode; }
    void setTextureAddressingMode(int32_t mode) { m_addressingMode = mode; }
    const StageBlend& getColourBlend() const { return m_colourBlend; }
    const StageBlend& getAlphaBlend() const { return m_alphaBlend; }
    int32_t getColourFallbackSource() const { return m_fallbackSource; }
    int32_t getColourFallbackDest() const { return m_fallbackDest; }
    void setColourOpMultipassFallback(int32_t source, int32_t dest);
    int32_t getAlphaRejectFunction() const { return m_alphaRejectFunction; }
    int32_t getAlphaRejectValue() const { return m_alphaRejectValue; }
    void setAlphaRejection(int32_t function, int32_t value);
    const TextureRect& getTextureRect() const { return m_textureRect; }
    void setTextureRect(const TextureRect& rect) { m_textureRect = rect; }
    const std::string& getVideoFile() const { return m_videoFile; }
    bool getVideoFlag() const { return m_videoFlag; }
    int32_t getVideoNumber() const { return m_videoNumber; }
    void setVideo(const std::string& file, bool flag, int32_t number);
    bool getAlphaEnable() const { return m_alphaEnable; }
    void setAlphaEnable(bool enable) { m_alphaEnable = enable; }

private:
    friend class Pass;

    Pass* m_parent;
    std::vector<std::string> m_frameNames { std::string() };
    int32_t m_frameCount = 0;
    int32_t m_currentFrame = 0;
    float m_frameTime = 0.0f; // milliseconds a frame stays
    int32_t m_texCoordSet = 0;
    int32_t m_addressingMode = 1; // wrap
    StageBlend m_colourBlend;
    int32_t m_fallbackSource = 9; // dest colour
    int32_t m_fallbackDest = 1; // zero
    StageBlend m_alphaBlend;
    int32_t m_alphaRejectFunction = 8; // always pass
    int32_t m_alphaRejectValue = 0;
    TextureRect m_textureRect;
    std::string m_videoFile;
    bool m_videoFlag = false;
    int32_t m_videoNumber = 0;
    bool m_alphaEnable = true;
};

class Pass {
public:
    Pass(Technique* parent, uint16_t index);
    // A deep copy belonging to another technique.
    Pass(const Pass& other, Technique* parent);

    TextureUnit* createTextureUnit();
    TextureUnit* getFirstTextureUnit() const;
    const std::vector<std::unique_ptr<TextureUnit>>& getTextureUnits() const { return m_units; }

    Technique* getParent() const { return m_parent; }
    uint16_t getIndex() const { return m_index; }
    const Color& getAmbient() const { return m_ambient; }
    void setAmbient(const Color& colour) { m_ambient = colour; }
    const Color& getDiffuse() const { return m_diffuse; }
    void setDiffuse(const Color& colour) { m_diffuse = colour; }
    const Color& getSpecular() const { return m_specular; }
    void setSpecular(const Color& colour) { m_specular = colour; }
    const Color& getEmissive() const { return m_emissive; }
    void setEmissive(const Color& colour) { m_emissive = colour; }
    float getShininess() const { return m_shininess; }
    void setShininess(float shininess) { m_shininess = shininess; }
    int32_t getSourceBlendFactor() const { return m_sourceBlend; }
    int32_t getDestBlendFactor() const { return m_destBlend; }
    void setSceneBlending(int32_t source, int32_t dest);
    bool getDepthCheck() const { return m_depthCheck; }
    void setDepthCheck(bool on) { m_depthCheck = on; }
    bool getDepthWrite() const { return m_depthWrite; }
    void setDepthWrite(bool on) { m_depthWrite = on; }
    int32_t getDepthFunction() const { return m_depthFunction; }
    void setDepthFunction(int32_t function) { m_depthFunction = function; }
    int16_t getDepthBias() const { return m_depthBias; }
    void setDepthBias(int16_t bias) { m_depthBias = bias; }
    bool getColourWrite() const { return m_colourWrite; }
    void setColourWrite(bool on) { m_colourWrite = on; }
    int32_t getCullMode() const { return m_cullMode; }
    void setCullMode(int32_t mode) { m_cullMode = mode; }

private:
    Technique* m_parent;
    uint16_t m_index;
    Color m_ambient { 1.0f, 1.0f, 1.0f, 1.0f };
    Color m_diffuse { 1.0f, 1.0f, 1.0f, 1.0f };
    Color m_specular { 0.0f, 0.0f, 0.0f, 1.0f };
    Color m_emissive { 0.0f, 0.0f, 0.0f, 1.0f };
    float m_shininess = 0.0f;
    int32_t m_sourceBlend = 2; // one
    int32_t m_destBlend = 1; // zero
    bool m_depthCheck = true;
    bool m_depthWrite = true;
    int32_t m_depthFunction = 4; // less or equal
    int16_t m_depthBias = 0;
    bool m_colourWrite = true;
    int32_t m_cullMode = 2; // clockwise
    std::vector<std::unique_ptr<TextureUnit>> m_units;
};

class Technique {
public:
    explicit Technique(Material* parent);
    Technique(const Technique& other, Material* parent);

    Pass* createPass();
    Pass* getFirstPass() const { return m_passes.empty() ? nullptr : m_passes.front().get(); }
    const std::vector<std::unique_ptr<Pass>>& getPasses() const { return m_passes; }
    Material* getParent() const { return m_parent; }
    bool isSupported() const { return m_supported; }

private:
    Material* m_parent;
    std::vector<std::unique_ptr<Pass>> m_passes;
    bool m_supported = false;
};

class Material : public Resource {
public:
    // An empty name becomes "Undefined" and a process-wide number.
    explicit Material(const std::string& name);
    ~Material() override;

    void load(const void* data, uint32_t size) override;
    void unload() override;

    // A material registered as `newName` (or under its own name when empty)
    // holding a copy of this one's techniques; null without a manager.
    Material* clone(const std::string& newName) const;
    // Replaces this material's content by a copy of the other's; the name stays.
    void copyContentFrom(const Material& other);

    Technique* createTechnique();
    void removeAllTechniques();
    // Depth checks off in every pass; every GUI element's material gets this.
    void disableDepthCheck();

    const std::vector<std::unique_ptr<Technique>>& getTechniques() const { return m_techniques; }
    const std::vector<Technique*>& getSupportedTechniques() const { return m_supportedTechniques; }
    Technique* getFirstTechnique() const;
    // The first pass of the first technique, and its first unit; null when missing.
    Pass* getFirstPass() const;
    TextureUnit* getFirstTextureUnit() const;

private:
    std::vector<std::unique_ptr<Technique>> m_techniques;
    std::vector<Technique*> m_supportedTechniques;
};

} // namespace gui_elements
