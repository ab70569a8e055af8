/*
 * Builds and deep-copies GUI materials. Techniques make passes and passes make texture units; each
 * level owns its children through unique_ptr and keeps a plain pointer to its parent. Copies run
 * top-down through copyContentFrom and the copying constructors, which re-point every parent
 * pointer at the new owner. setColourOperationEx reads its pass's diffuse colour at the moment of
 * the call, so the diffuse in place at that time decides the stored operation.
 */
#include "gui_elements/materials/Material.h"

#include "gui_elements/materials/MaterialManager.h"

#include <algorithm>

namespace gui_elements {

namespace {

std::string materialName(const std::string& name)
{
    // Process-wide counter used only for empty names: the first unnamed material is "Undefined0",
    // the next "Undefined1"; named materials leave it untouched.
    static int32_t unnamed = 0;
    return name.empty() ? "Undefined" + std::to_string(unnamed++) : name;
}

bool sameColour(const Color& a, float r, float g, float b, float alpha)
{
    // Exact float comparison of all four channels, so a diffuse of 0,0,0,0.5 does not count as
    // black.
    return a.r == r && a.g == g && a.b == b && a.a == alpha;
}

} // namespace

TextureUnit::TextureUnit(Pass* parent)
    : m_parent(parent)
{
}

void TextureUnit::setTextureName(const std::string& name)
{
    m_frameNames.assign(1, name);
    m_frameCount = 1;
    m_currentFrame = 0;
}

void TextureUnit::setAnimatedTextureName(const std::string& name, int32_t count, float frameTime)
{
    // Count is held to 0..50: 60 gives 50 frames, while 0 or less leaves an empty list and a count
    // of 0.
    count = std::clamp(count, 0, kMaxTextureFrames);
    const size_t dot = name.rfind('.');
    // Split at the last dot; with no dot the extension is empty, so "smoke", 2 gives "smoke_0" and
    // "smoke_1".
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    m_frameNames.clear();
    for (int32_t i = 0; i < count; ++i) {
        m_frameNames.push_back(base + "_" + std::to_string(i) + extension);
    }
    m_frameCount = count;
    m_currentFrame = 0;
    m_frameTime = frameTime;
}

void TextureUnit::setAnimatedTextureNames(
    const std::vector<std::string>& names, int32_t count, float frameTime)
{
    // Bounded by both 50 and the list length: 5 names with count 8 take 5 frames.
    count = std::clamp(count, 0, std::min(kMaxTextureFrames, static_cast<int32_t>(names.size())));
    m_frameNames.assign(names.begin(), names.begin() + count);
    m_frameCount = count;
    m_currentFrame = 0;
    m_frameTime = frameTime;
}

const std::string& TextureUnit::getFrameName(size_t index) const
{
    static const std::string none;
    return index < m_frameNames.size() ? m_frameNames[index] : none;
}

void TextureUnit::setColourOperation(int32_t simpleOperation)
{
    struct Simple {
        int32_t operation;
        int32_t fallbackSource;
        int32_t fallbackDest;
    };
    // Rows are indexed by the simple operation; each holds the stage operation and the multipass
    // fallback source and dest.
    static const Simple simple[] = {
        { 2, 2, 1 }, // replace: source1
        { 7, 2, 2 }, // add
        { 4, 9, 1 }, // modulate
        { 13, 5, 6 }, // alpha_blend: blend_texture_alpha
    };
    // Any other index changes nothing.
    if (simpleOperation < 0 || simpleOperation > 3) {
        return;
    }
    const Simple& s = simple[simpleOperation];
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    // Both colour arguments are white and the sources are 2 and 1, the StageBlend defaults; the Ex
    // call may still swap modulate and add by the pass's diffuse, e.g. row 2 (modulate) on a black
    // diffuse stores 7.
    setColourOperationEx(white, white, s.operation, 2, 1, 0.0f);
    setColourOpMultipassFallback(s.fallbackSource, s.fallbackDest);
}

void TextureUnit::setColourOperationEx(const Color& colour1, const Color& colour2, int32_t operation,
    int32_t source1, int32_t source2, float factor)
{
    // Without a parent pass the operation is stored as given; later diffuse changes do not redo
    // this swap.
    if (m_parent != nullptr) {
        const Color& diffuse = m_parent->getDiffuse();
        if (operation == 4 && sameColour(diffuse, 0.0f, 0.0f, 0.0f, 1.0f)) {
            operation = 7;
        } else if (operation == 7 && sameColour(diffuse, 1.0f, 1.0f, 1.0f, 1.0f)) {
            operation = 4;
        }
    }
    m_colourBlend.operation = operation;
    m_colourBlend.source1 = source1;
    m_colourBlend.source2 = source2;
    m_colourBlend.colourArg1 = colour1;
    m_colourBlend.colourArg2 = colour2;
    m_colourBlend.factor = factor;
}

void TextureUnit::setAlphaOperation(
    int32_t operation, int32_t source1, int32_t source2, float alpha1, float alpha2, float factor)
{
    m_alphaBlend.operation = operation;
    m_alphaBlend.source1 = source1;
    m_alphaBlend.source2 = source2;
    m_alphaBlend.alphaArg1 = alpha1;
    m_alphaBlend.alphaArg2 = alpha2;
    m_alphaBlend.factor = factor;
}

void TextureUnit::setColourOpMultipassFallback(int32_t source, int32_t dest)
{
    m_fallbackSource = source;
    m_fallbackDest = dest;
}

void TextureUnit::setAlphaRejection(int32_t function, int32_t value)
{
    m_alphaRejectFunction = function;
    m_alphaRejectValue = value;
}

void TextureUnit::setVideo(const std::string& file, bool flag, int32_t number)
{
    m_videoFile = file;
    m_videoFlag = flag;
    m_videoNumber = number;
}

Pass::Pass(Technique* parent, uint16_t index)
    : m_parent(parent)
    , m_index(index)
{
}

Pass::Pass(const Pass& other, Technique* parent)
    : m_parent(parent)
    , m_index(other.m_index)
    , m_ambient(other.m_ambient)
    , m_diffuse(other.m_diffuse)
    , m_specular(other.m_specular)
    , m_emissive(other.m_emissive)
    , m_shininess(other.m_shininess)
    , m_sourceBlend(other.m_sourceBlend)
    , m_destBlend(other.m_destBlend)
    , m_depthCheck(other.m_depthCheck)
    , m_depthWrite(other.m_depthWrite)
    , m_depthFunction(other.m_depthFunction)
    , m_depthBias(other.m_depthBias)
    , m_colourWrite(other.m_colourWrite)
    , m_cullMode(other.m_cullMode)
{
    // Units are copied member-wise, then re-pointed at this pass; otherwise each copy would still
    // name the source pass as its parent.
    for (const std::unique_ptr<TextureUnit>& unit : other.m_units) {
        auto copy = std::make_unique<TextureUnit>(*unit);
        copy->m_parent = this;
        m_units.push_back(std::move(copy));
    }
}

TextureUnit* Pass::createTextureUnit()
{
    m_units.push_back(std::make_unique<TextureUnit>(this));
    return m_units.back().get();
}

TextureUnit* Pass::getFirstTextureUnit() const
{
    return m_units.empty() ? nullptr : m_units.front().get();
}

void Pass::setSceneBlending(int32_t source, int32_t dest)
{
    m_sourceBlend = source;
    m_destBlend = dest;
}

Technique::Technique(Material* parent)
    : m_parent(parent)
{
}

Technique::Technique(const Technique& other, Material* parent)
    : m_parent(parent)
    , m_supported(other.m_supported)
{
    for (const std::unique_ptr<Pass>& pass : other.m_passes) {
        m_passes.push_back(std::make_unique<Pass>(*pass, this));
    }
}

Pass* Technique::createPass()
{
    // The index is the count of passes made before it: the first is 0, the second 1.
    m_passes.push_back(std::make_unique<Pass>(this, static_cast<uint16_t>(m_passes.size())));
    return m_passes.back().get();
}

Material::Material(const std::string& name)
    : Resource(materialName(name))
{
}

Material::~Material() = default;

void Material::load(const void*, uint32_t)
{
    setLoaded(true);
}

void Material::unload()
{
    setLoaded(false);
}

Material* Material::clone(const std::string& newName) const
{
    MaterialManager* manager = MaterialManager::getInstance();
    if (manager == nullptr) {
        return nullptr;
    }
    Material* copy = manager->create(newName);
    // If the manager hands back this very material, its content is left as it is rather than
    // copied onto itself.
    if (copy != nullptr && copy != this) {
        copy->copyContentFrom(*this);
    }
    return copy;
}

void Material::copyContentFrom(const Material& other)
{
    // A self-copy would clear the techniques it is about to read, so it returns early.
    if (&other == this) {
        return;
    }
    m_techniques.clear();
    m_supportedTechniques.clear();
    for (const std::unique_ptr<Technique>& technique : other.m_techniques) {
        m_techniques.push_back(std::make_unique<Technique>(*technique, this));
        // The supported list is rebuilt from the new copies, so it points into this material,
        // never into the other.
        if (m_techniques.back()->isSupported()) {
            m_supportedTechniques.push_back(m_techniques.back().get());
        }
    }
    setLoaded(other.isLoaded());
}

Technique* Material::createTechnique()
{
    m_techniques.push_back(std::make_unique<Technique>(this));
    return m_techniques.back().get();
}

void Material::removeAllTechniques()
{
    m_supportedTechniques.clear();
    m_techniques.clear();
}

void Material::disableDepthCheck()
{
    // Only passes that exist now are changed; passes made later keep the default depth check on.
    for (const std::unique_ptr<Technique>& technique : m_techniques) {
        for (const std::unique_ptr<Pass>& pass : technique->getPasses()) {
            pass->setDepthCheck(false);
        }
    }
}

Technique* Material::getFirstTechnique() const
{
    return m_techniques.empty() ? nullptr : m_techniques.front().get();
}

Pass* Material::getFirstPass() const
{
    const Technique* technique = getFirstTechnique();
    return technique != nullptr ? technique->getFirstPass() : nullptr;
}

TextureUnit* Material::getFirstTextureUnit() const
{
    const Pass* pass = getFirstPass();
    return pass != nullptr ? pass->getFirstTextureUnit() : nullptr;
}

} // namespace gui_elements
