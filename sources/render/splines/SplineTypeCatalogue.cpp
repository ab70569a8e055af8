/*
 * Loads the road-kind catalogue from an attribute-tree XML file into a map keyed by id, and
 * repairs sampling values that must stay positive. `load` clears what is held and reads each
 * top-level child through the small readers in the anonymous namespace. Those readers leave a
 * field at its `SplineType` default when its child is missing. Each kind then goes through
 * `checkSplineSampling` and is stored. `getType` serves lookups and falls back to a
 * default-constructed kind, and `instance` holds the one catalogue as a function-local static made
 * on its first call.
 */
#include "render/splines/SplineTypeCatalogue.h"

#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/log/Log.h"
#include "foundation/text/NumberFormat.h"

#include <cmath>

namespace {

// A child's value text whatever the node's type, or null when it is missing.
const Attr::AttributeHandle* findValue(const Attr::AttributeHandle& kind, const char* name)
{
    const Attr::AttributeHandle& child = Attr::findChild(kind, name);
    return child ? &child : nullptr;
}

std::string textOf(const Attr::AttributeHandle& node)
{
    std::string text;
    node->getValueString(text);
    return text;
}

// A missing child leaves value untouched, so the caller's preset default survives; a present
// child's text is parsed and overwrites it.
void readKindInt(const Attr::AttributeHandle& kind, const char* name, int32_t& value)
{
    if (const Attr::AttributeHandle* child = findValue(kind, name)) {
        value = parseInt32(textOf(*child).c_str());
    }
}

void readKindFloat(const Attr::AttributeHandle& kind, const char* name, float& value)
{
    if (const Attr::AttributeHandle* child = findValue(kind, name)) {
        value = static_cast<float>(parseDouble(textOf(*child).c_str()));
    }
}

} // namespace

bool checkSplineSampling(
    float& sizeOfTexture, int32_t& numOfTextureTiles, int32_t& numOfTiles, const std::string& owner)
{
    bool fine = true;
    // The negated comparison also catches NaN, since NaN > 0 is false; infinity passes it and is
    // caught by isfinite. Example: -4, NaN and infinity all become 256.
    if (!(sizeOfTexture > 0.0f) || !std::isfinite(sizeOfTexture)) {
        logWarning("%s: size of texture %g spaces no samples; 256 is used", owner.c_str(),
            static_cast<double>(sizeOfTexture));
        sizeOfTexture = 256.0f;
        fine = false;
    }
    if (numOfTextureTiles <= 0) {
        logWarning("%s: %d texture tiles space no samples; 1 is used", owner.c_str(), numOfTextureTiles);
        numOfTextureTiles = 1;
        fine = false;
    }
    if (numOfTiles <= 0) {
        logWarning("%s: %d tiles space no samples; 1 is used", owner.c_str(), numOfTiles);
        numOfTiles = 1;
        fine = false;
    }
    return fine;
}

SplineTypeCatalogue& SplineTypeCatalogue::instance()
{
    static SplineTypeCatalogue catalogue;
    return catalogue;
}

bool SplineTypeCatalogue::load(const std::string& fileName)
{
    m_fileName = fileName;
    m_types.clear();
    // Reset together with the map so that a failed read leaves `getTypeCount` at 0 rather than at
    // the previous file's count.
    m_typeCount = 0;
    m_loaded = true;
    const Attr::AttributeHandle root = Attr::loadFromXmlFile(fileName);
    if (!root) {
        logWarning("Road kinds: \"%s\" cannot be read; there are no road kinds", fileName.c_str());
        return false;
    }
    for (auto it = Attr::childrenBegin(root); it != Attr::childrenEnd(root); ++it) {
        const Attr::AttributeHandle& node = it->second;
        if (!findValue(node, "ID")) {
            logWarning("Road kinds: \"%s\" has no \"ID\" and is skipped", it->first.c_str());
            continue;
        }
        SplineType type;
        type.name = it->first;
        readKindInt(node, "ID", type.id);
        if (const Attr::AttributeHandle* texture = findValue(node, "Texture")) {
            type.texture = textOf(*texture);
        }
        readKindFloat(node, "Width", type.width);
        readKindInt(node, "AplhaRadius", type.alphaRadius);
        // SizeOfTexture is read as an integer: the float default is truncated to seed the reader,
        // so a missing child keeps 256, and the result is stored back as a whole-numbered float.
        int32_t size = static_cast<int32_t>(type.sizeOfTexture);
        readKindInt(node, "SizeOfTexture", size);
        type.sizeOfTexture = static_cast<float>(size);
        readKindInt(node, "NumOfTextureTiles", type.numOfTextureTiles);
        readKindInt(node, "NumOfTiles", type.numOfTiles);
        // Runs after every field is read, so defaults and file values are checked alike; only its
        // repairs matter here, its result is not used.
        checkSplineSampling(
            type.sizeOfTexture, type.numOfTextureTiles, type.numOfTiles, "Road kind \"" + type.name + "\"");
        m_types[type.id] = type;
    }
    // Counts distinct ids, not nodes read: kinds with ids 1, 2 and 1 give 2, and skipped kinds add
    // nothing.
    m_typeCount = static_cast<int32_t>(m_types.size());
    return true;
}

const SplineType& SplineTypeCatalogue::getType(int32_t id) const
{
    const auto found = m_types.find(id);
    // An unknown id gets the member default kind, with id -1 and an empty texture. References into
    // the map are erased by the next `load`, while the default stays valid.
    return found != m_types.end() ? found->second : m_defaultType;
}
