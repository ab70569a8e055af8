/*
 * Each circle keeps a minimum and maximum description together with a radius clamped between them.
 * Setting the radius places it on that span and rebuilds the ring with quad counts and sizes
 * interpolated linearly. The set owns its circles as name and pointer entries in a vector. It
 * creates each ring in a scene when one is available and passes its position and visibility on to
 * every ring. A circle without a ring only stores its values.
 */
#include "StrategicLevel/visuals/SLUnitRadius.h"

#include "StrategicLevel/visuals/CSLRadiusRO.h"
#include "StrategicLevel/visuals/SLPathRO.h"
#include "foundation/attr/AttributeTree.h"
#include "render/scene/CSceneManager.h"

#include <algorithm>

SLUnitRadius::~SLUnitRadius()
{
    if (render && render->getSceneManager() != nullptr) {
        // The ring leaves its scene's lists before the unique_ptr deletes it at the end of the
        // destructor.
        render->getSceneManager()->removeRenderable(render.get(), false);
    }
}

void SLUnitRadius::setRadius(float x)
{
    // When minRadius exceeds maxRadius, the result is always minRadius.
    x = std::max(std::min(x, maxRadius), minRadius);
    radius = x;
    if (!render) {
        return;
    }
    // Equal bounds leave no span to divide: the ring stays at its minimum.
    const float span = maxRadius - minRadius;
    const float t = span != 0.0f ? (x - minRadius) / span : 0.0f;
    // With radii 10 to 30, counts 8 to 24 and x = 20: t = 0.5 and count = 8 + 8 = 16. The cast
    // truncates, so a fractional count rounds toward the minimum.
    const int32_t count = minCount + static_cast<int32_t>(t * static_cast<float>(maxCount - minCount));
    const float width = minWidth + t * (maxWidth - minWidth);
    const float height = minHeight + t * (maxHeight - minHeight);
    render->rebuild(count, x, width, height, textureName);
}

SLUnitRadiusSet::~SLUnitRadiusSet()
{
    clear();
}

int32_t SLUnitRadiusSet::addRadius(const std::string& name, float minRadius, int32_t minCount,
    SLRadiusQuadSize minSize, float maxRadius, int32_t maxCount, SLRadiusQuadSize maxSize,
    const std::string& textureName)
{
    auto circle = std::make_unique<SLUnitRadius>();
    circle->minRadius = minRadius;
    circle->minCount = minCount;
    circle->minWidth = minSize.width;
    circle->minHeight = minSize.height;
    circle->maxRadius = maxRadius;
    circle->maxCount = maxCount;
    circle->maxWidth = maxSize.width;
    circle->maxHeight = maxSize.height;
    circle->textureName = textureName;
    circle->radius = minRadius;
    CSceneManager* target = scene != nullptr ? scene : SLPathRO::defaultScene();
    if (!circle->render && target != nullptr) {
        circle->render = std::make_unique<CSLRadiusRO>(target);
        // Standard source-alpha blending, so the texture's alpha fades the ring over the ground.
        circle->render->setRenderState(D3DRS_ALPHABLENDENABLE, 1);
        circle->render->setRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        circle->render->setRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        target->addRenderable(kRenderLayer, circle->render.get());
    }
    if (circle->render) {
        // Built directly at the minimum rather than through setRadius; the position matches rings
        // already in the set.
        circle->render->rebuild(minCount, minRadius, minSize.width, minSize.height, textureName);
        circle->render->setPosition(pos);
    }
    circles.push_back({ name, std::move(circle) });
    // Indices are vector positions, so after clear() the numbering starts at 0 again.
    return static_cast<int32_t>(circles.size()) - 1;
}

int32_t SLUnitRadiusSet::addRadiusFromParams(
    const Attr::AttributeHandle& node, const std::string& name, float radius)
{
    if (!node) {
        return -1;
    }
    const auto number = [&node](const char* key) {
        // Each value is read as an integer and converted to float. A missing child gives 10, so a
        // node without "MinRadius" yields a minimum radius of 10.0.
        return static_cast<float>(Attr::getIntegerValue(Attr::getChild(node, key), kDescriptionDefault));
    };
    const int32_t index = addRadius(name, number("MinRadius"), static_cast<int32_t>(number("MinRadiusUC")),
        { number("MinRadiusUW"), number("MinRadiusUH") }, number("MaxRadius"),
        static_cast<int32_t>(number("MaxRadiusUC")), { number("MaxRadiusUW"), number("MaxRadiusUH") },
        Attr::getStringValue(Attr::getChild(node, "TextureName"), std::string()));
    // getRadius returns the first entry of the name, so if the name is already in the set, the
    // earlier circle takes the radius.
    if (SLUnitRadius* circle = getRadius(name)) {
        circle->setRadius(radius);
    }
    return index;
}

void SLUnitRadiusSet::setRadius(size_t index, float radius)
{
    // An index outside the vector is ignored.
    if (index < circles.size()) {
        circles[index].circle->setRadius(radius);
    }
}

SLUnitRadius* SLUnitRadiusSet::getRadius(const std::string& name) const
{
    for (const Entry& entry : circles) {
        if (entry.name == name) {
            return entry.circle.get();
        }
    }
    return nullptr;
}

void SLUnitRadiusSet::setPos(const Vector3& point)
{
    // Kept so rings added later start at this point.
    pos = point;
    for (const Entry& entry : circles) {
        if (entry.circle->render) {
            entry.circle->render->setPosition(point);
        }
    }
}

void SLUnitRadiusSet::setVisible(bool on)
{
    m_visible = on;
    for (const Entry& entry : circles) {
        if (entry.circle->render) {
            entry.circle->render->setEnabled(on);
        }
    }
}

void SLUnitRadiusSet::clear()
{
    // Destroying each entry runs the circle's destructor, which takes its ring out of the scene.
    circles.clear();
}
