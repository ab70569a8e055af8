/*
 * Turns a byte buffer into a read-only QIP tree in one of two forms: a binary image that starts
 * with "qipa" or, failing that, XML text. The binary path walks the image twice. BinaryReader
 * first checks every bound and adds up the bytes the node objects will need. parseBinary then
 * reserves that room and loads the image into the pool, and BinaryBuilder consumes the pool's
 * slices in the same order while Carver places objects in the reserved region. The XML path parses
 * with TinyXML, and XmlBuilder carves nodes and copied text from pool chunks as it goes; either
 * way all memory belongs to the pool, so the returned root lives exactly as long as it.
 */
#include "foundation/qip/QIPParser.h"

#include "foundation/files/ByteOrder.h"
#include "foundation/log/Log.h"
#include "foundation/text/NumberFormat.h"
#include "foundation/text/StringUtils.h"
#include "foundation/xml/XmlParse.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <tinyxml.h>

namespace QIP {

namespace {

// Nesting deeper than this is refused in both forms (the parser recurses).
constexpr int kMaxDepth = kMaxXmlDepth;
// Every block Carver asks the pool for starts on this boundary: the platform's largest fundamental
// alignment, capped at 16.
constexpr uint32_t kAlignment = alignof(std::max_align_t) < 16 ? alignof(std::max_align_t) : 16;

// Rounds up to a multiple of kAlignment, e.g. 20 becomes 32 with 16-byte alignment; summing these
// rounded sizes gives an upper bound on what Carver uses, padding included, when it starts from an
// aligned region.
constexpr uint64_t alignUp(uint64_t bytes)
{
    return (bytes + kAlignment - 1) & ~uint64_t { kAlignment - 1 };
}

bool isSmallImage(uint8_t typeIndex)
{
    return typeIndex == INDEX_INTEGER || typeIndex == INDEX_FLOAT || typeIndex == INDEX_BOOLEAN;
}

// Integer, float and boolean images hold their value inline at offset 16, within 20 bytes; the
// others are 28 bytes because they also carry a 32-bit count at offset 20.
uint32_t imageSize(uint8_t typeIndex)
{
    return isSmallImage(typeIndex) ? 20 : 28;
}

// Size of the object build constructs for each type index; vector3 falls to the default because it
// is built as a float vector.
size_t nodeObjectSize(uint8_t typeIndex)
{
    switch (typeIndex) {
    case INDEX_INTEGER:
        return sizeof(Attribute<0>);
    case INDEX_FLOAT:
        return sizeof(Attribute<1>);
    case INDEX_STRING:
        return sizeof(Attribute<2>);
    case INDEX_BOOLEAN:
        return sizeof(Attribute<3>);
    case INDEX_OBJECT:
        return sizeof(CompoundAttribute);
    case INDEX_IVECTOR:
        return sizeof(VectorAttribute<6>);
    default:
        return sizeof(VectorAttribute<5>);
    }
}

// strcmp compares as unsigned bytes, the order the header gives for sorted children.
bool lessByName(const AttributePtr& a, const AttributePtr& b)
{
    return std::strcmp(a.node->name.c_str(), b.node->name.c_str()) < 0;
}

// Hands out aligned node objects and arrays: from a region reserved in
// advance, or from pool chunks taken as it goes.
class Carver {
public:
    explicit Carver(AttributePool& pool)
        : m_pool(pool)
    {
    }
    // With a reserved region, take serves from it first and falls back to pool allocations only
    // when it runs out.
    Carver(AttributePool& pool, uint8_t* region, uint64_t size)
        : m_pool(pool)
        , m_cursor(region)
        , m_end(region + size)
    {
    }

    // Null when the allocator refuses.
    void* take(uint64_t bytes, uint32_t alignment)
    {
        if (m_cursor != nullptr) {
            auto address = reinterpret_cast<uintptr_t>(m_cursor);
            // Padding moves the cursor to the next multiple of the alignment: at address 0x1004
            // with alignment 8 it is (8 - 4) % 8 = 4, and at an aligned address it is (8 - 0) % 8
            // = 0.
            uint64_t padding = (alignment - address % alignment) % alignment;
            if (padding + bytes <= static_cast<uint64_t>(m_end - m_cursor)) {
                uint8_t* result = m_cursor + padding;
                m_cursor = result + bytes;
                return result;
            }
        }
        // Sizes past the int32 range are refused before being narrowed to 32 bits.
        if (bytes > std::numeric_limits<int32_t>::max()) {
            return nullptr;
        }
        // Requests of a quarter chunk (4096 bytes) or more get their own block, so the rest of the
        // current chunk stays usable for later small requests.
        if (bytes >= kChunk / 4) {
            return m_pool.allocateAligned(static_cast<uint32_t>(bytes), kAlignment);
        }
        // Otherwise a fresh 16384-byte chunk replaces the current one and whatever was left before
        // is abandoned; the chunk starts on kAlignment, so the first piece needs no padding.
        auto* chunk = static_cast<uint8_t*>(m_pool.allocateAligned(kChunk, kAlignment));
        if (chunk == nullptr) {
            return nullptr;
        }
        m_cursor = chunk + bytes;
        m_end = chunk + kChunk;
        return chunk;
    }

    // Default-constructs a T in carved memory, so its fields take their declared defaults; null
    // when take fails.
    template <class T> T* make()
    {
        void* memory = take(sizeof(T), alignof(T));
        return memory != nullptr ? new (memory) T : nullptr;
    }

    template <class T> T* array(uint32_t count)
    {
        // An empty array has no storage: callers get null with a zero count, and the check pass
        // adds alignUp(0) = 0 for it too.
        if (count == 0) {
            return nullptr;
        }
        void* memory = take(uint64_t { count } * sizeof(T), alignof(T));
        if (memory == nullptr) {
            return nullptr;
        }
        auto* elements = static_cast<T*>(memory);
        for (uint32_t i = 0; i < count; ++i) {
            new (elements + i) T;
        }
        return elements;
    }

    // A zero-terminated copy of the text.
    bool copyText(const char* text, size_t length, String& out)
    {
        auto* memory = static_cast<char*>(take(uint64_t { length } + 1, 1));
        if (memory == nullptr) {
            return false;
        }
        std::memcpy(memory, text, length);
        memory[length] = '\0';
        // The count includes the terminator, as String requires: "abc" gives count 4.
        out.count = static_cast<uint32_t>(length + 1);
        out.data = memory;
        return true;
    }

private:
    static constexpr uint32_t kChunk = 16384;

    AttributePool& m_pool;
    uint8_t* m_cursor = nullptr;
    uint8_t* m_end = nullptr;
};

// The binary form

class BinaryReader {
public:
    BinaryReader(const uint8_t* image, uint64_t size, const char* source)
        : m_image(image)
        , m_size(size)
        , m_source(source)
    {
    }

    // Checks the node at the cursor and everything below it against the
    // image's size, adding the bytes its objects will need. False, logged,
    // on the first fault.
    bool check(uint8_t typeIndex, int depth, uint64_t& objectBytes)
    {
        // Only indexes 0 to 7 are known; a bad index from a child entry stops the walk before any
        // size is read.
        if (typeIndex > INDEX_VECTOR3) {
            return fail("a child entry has the unknown type index %llu", typeIndex);
        }
        // The root is checked at depth 0, so objects down to depth kMaxDepth pass and one more
        // level fails.
        if (depth > kMaxDepth) {
            return fail("objects nest deeper than %llu levels", kMaxDepth);
        }
        uint64_t head = 0;
        if (!take(imageSize(typeIndex), head)) {
            return fail("a node image runs past the end at offset %llu", m_position);
        }
        // Every image keeps its name length at offset 8, and the name bytes follow the image
        // directly.
        uint32_t nameCount = readU32LE(m_image + head + 8);
        uint64_t nameAt = 0;
        // A zero length is refused because the name must hold at least its terminator, which the
        // next test requires.
        if (nameCount == 0 || !take(nameCount, nameAt)) {
            return fail("the name of the node at offset %llu runs past the end", head);
        }
        if (m_image[nameAt + nameCount - 1] != 0) {
            return fail("the name of the node at offset %llu is not terminated", head);
        }
        // Counted with the same type index build later uses, so the reserved region covers each
        // object build carves.
        objectBytes += alignUp(nodeObjectSize(typeIndex));
        switch (typeIndex) {
        case INDEX_STRING: {
            uint32_t valueCount = readU32LE(m_image + head + 20);
            uint64_t valueAt = 0;
            if (valueCount == 0 || !take(valueCount, valueAt)) {
                return fail("the string of the node at offset %llu runs past the end", head);
            }
            if (m_image[valueAt + valueCount - 1] != 0) {
                return fail("the string of the node at offset %llu is not terminated", head);
            }
            return true;
        }
        case INDEX_FVECTOR:
        case INDEX_IVECTOR:
        case INDEX_VECTOR3: {
            // Elements are 4 bytes each and follow the name; the count is held in 64 bits so
            // elements * 4 cannot wrap, and an aligned copy of them is counted too.
            uint64_t elements = readU32LE(m_image + head + 20);
            uint64_t at = 0;
            if (!take(elements * 4, at)) {
                return fail("the elements of the vector at offset %llu run past the end", head);
            }
            objectBytes += alignUp(elements * 4);
            return true;
        }
        case INDEX_OBJECT: {
            // Child entries are 8 bytes each with the type index in the first byte; the whole
            // entry block comes first and the children's images follow it in entry order, so each
            // child is checked only after all entries are taken.
            uint64_t childCount = readU32LE(m_image + head + 20);
            uint64_t entries = 0;
            if (!take(childCount * 8, entries)) {
                return fail("the child entries of the object at offset %llu run past the end", head);
            }
            // One AttributePtr per child in the carved array, which may be wider than the 8-byte
            // stored entry.
            objectBytes += alignUp(childCount * sizeof(AttributePtr));
            for (uint64_t i = 0; i < childCount; ++i) {
                if (!check(m_image[entries + i * 8], depth + 1, objectBytes)) {
                    return false;
                }
            }
            return true;
        }
        default:
            return true;
        }
    }

    // After a successful check, the offset just past the root's serialisation; parseBinary uses it
    // to find trailing bytes.
    uint64_t position() const { return m_position; }

private:
    bool take(uint64_t bytes, uint64_t& at)
    {
        // m_position never exceeds m_size, so the subtraction cannot wrap and an oversized count
        // is refused instead of overflowing.
        if (bytes > m_size - m_position) {
            return false;
        }
        at = m_position;
        m_position += bytes;
        return true;
    }

    template <class... Args> bool fail(const char* format, Args... args)
    {
        // Every argument is widened to unsigned long long, which is why each format uses %llu.
        std::string reason = crtFormat(format, static_cast<unsigned long long>(args)...);
        logError("QIP: %s: bad binary image, %s", m_source, reason.c_str());
        return false;
    }

    const uint8_t* m_image;
    uint64_t m_size;
    uint64_t m_position = 0;
    const char* m_source;
};

// Sets up nodes over a checked image that the pool hands out slice by slice.
class BinaryBuilder {
public:
    BinaryBuilder(AttributePool& pool, Carver& carver)
        : m_pool(pool)
        , m_carver(carver)
    {
    }

    // Must take the pool's slices in the order check took them: image, name, then string value,
    // elements or entries, then children. No bound is tested here; it relies on check having
    // passed over the same image and on the region sized from its total.
    IAttribute* build(uint8_t typeIndex)
    {
        auto* head = static_cast<const uint8_t*>(m_pool.allocate(imageSize(typeIndex)));
        uint32_t nameCount = readU32LE(head + 8);
        // The name keeps pointing at its slice of the loaded image, which check found to end in
        // zero.
        String name { nameCount, static_cast<const char*>(m_pool.allocate(nameCount)) };
        IAttribute* node = nullptr;
        switch (typeIndex) {
        case INDEX_INTEGER: {
            auto* typed = m_carver.make<Attribute<0>>();
            // The 32 bits at offset 16 are read little-endian; the float below keeps the same bit
            // pattern.
            typed->value = static_cast<int32_t>(readU32LE(head + 16));
            node = typed;
            break;
        }
        case INDEX_FLOAT: {
            auto* typed = m_carver.make<Attribute<1>>();
            typed->value = std::bit_cast<float>(readU32LE(head + 16));
            node = typed;
            break;
        }
        case INDEX_BOOLEAN: {
            auto* typed = m_carver.make<Attribute<3>>();
            // Any nonzero byte reads as true.
            typed->value = head[16] != 0 ? 1 : 0;
            node = typed;
            break;
        }
        case INDEX_STRING: {
            auto* typed = m_carver.make<Attribute<2>>();
            uint32_t valueCount = readU32LE(head + 20);
            typed->value = String { valueCount, static_cast<const char*>(m_pool.allocate(valueCount)) };
            node = typed;
            break;
        }
        case INDEX_IVECTOR: {
            auto* typed = m_carver.make<VectorAttribute<6>>();
            typed->values = elements<int32_t>(readU32LE(head + 20));
            node = typed;
            break;
        }
        case INDEX_FVECTOR:
        case INDEX_VECTOR3: {
            auto* typed = m_carver.make<VectorAttribute<5>>();
            typed->values = elements<float>(readU32LE(head + 20));
            node = typed;
            break;
        }
        default:
            // Only INDEX_OBJECT reaches here, since check refused indexes above 7.
            node = buildObject(head);
            break;
        }
        node->name = name;
        return node;
    }

    // Set when a child's name sorts before its predecessor's; the binary form keeps the stored
    // order and never sorts, so binary-search look-ups can miss children.
    bool unsorted = false;

private:
    // The image's elements sit at any byte offset; they are copied once
    // into aligned storage so callers may index them directly.
    template <class T> Vector<T> elements(uint32_t count)
    {
        // The element slice is taken for every count, keeping the slice sequence in step with
        // check.
        const void* stored = m_pool.allocate(count * 4);
        Vector<T> result;
        result.count = count;
        result.data = m_carver.array<T>(count);
        if (count > 0) {
            std::memcpy(result.data, stored, count * 4);
        }
        return result;
    }

    IAttribute* buildObject(const uint8_t* head)
    {
        auto* node = m_carver.make<CompoundAttribute>();
        uint32_t childCount = readU32LE(head + 20);
        // All entries are taken as one slice before any child is built, matching the image layout
        // check verified.
        auto* entries = static_cast<const uint8_t*>(m_pool.allocate(childCount * 8));
        AttributePtr* children = m_carver.array<AttributePtr>(childCount);
        for (uint32_t i = 0; i < childCount; ++i) {
            // Read the type before the child's slices follow the entries.
            uint8_t typeIndex = entries[i * 8];
            children[i].type = typeIndex;
            children[i].node = build(typeIndex);
            // Each child is compared with the one before it, e.g. "b" stored after "c" sets the
            // flag.
            if (i > 0 && lessByName(children[i], children[i - 1])) {
                unsorted = true;
            }
        }
        node->children = Vector<AttributePtr> { childCount, children };
        return node;
    }

    AttributePool& m_pool;
    Carver& m_carver;
};

// The caller has already seen "qipa" and at least 5 bytes; the image proper starts after the fifth
// byte.
CompoundAttribute* parseBinary(const uint8_t* bytes, uint32_t count, AttributePool& pool, const char* source)
{
    const uint8_t* image = bytes + 5;
    uint32_t size = count - 5;
    BinaryReader reader(image, size, source);
    uint64_t objectBytes = 0;
    if (!reader.check(INDEX_OBJECT, 0, objectBytes)) {
        return nullptr;
    }
    // The total must fit the 32-bit size handed to allocateAligned, so anything above the int32
    // range is refused.
    if (objectBytes > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
        logError("QIP: %s: the image describes more nodes than fit in memory", source);
        return nullptr;
    }
    // The objects' room first: once the image is loaded, allocate hands out its slices.
    auto* region
        = static_cast<uint8_t*>(pool.allocateAligned(static_cast<uint32_t>(objectBytes), kAlignment));
    // Either failure ends the parse with nothing built, and both log the same message.
    if (region == nullptr || pool.loadData(image, size) == nullptr) {
        logError("QIP: %s: out of memory", source);
        return nullptr;
    }
    // The carver starts in the reserved region, whose size is the check total, so building needs
    // no further chunks.
    Carver carver(pool, region, objectBytes);
    BinaryBuilder builder(pool, carver);
    // The root has no entry of its own, so it is built as an object, just as it was checked.
    auto* root = static_cast<CompoundAttribute*>(builder.build(INDEX_OBJECT));
    // Bytes after the root's serialisation are not part of the tree.
    uint32_t trailing = size - static_cast<uint32_t>(reader.position());
    if (trailing > 0) {
        static_cast<void>(pool.allocate(trailing));
    }
    if (builder.unsorted) {
        logWarning("QIP: %s: children are not stored in name order; some will not be found", source);
    }
    return root;
}

// The XML form

int typeIndexOfElement(const std::string& elementName)
{
    // Maps an element's tag to its type index; any other tag gives -1 and the element is dropped.
    static const std::pair<const char*, int> table[] = {
        { "object", INDEX_OBJECT },
        { "integer", INDEX_INTEGER },
        { "float", INDEX_FLOAT },
        { "boolean", INDEX_BOOLEAN },
        { "string", INDEX_STRING },
        { "fvector", INDEX_FVECTOR },
        { "vector3", INDEX_VECTOR3 },
        { "ivector", INDEX_IVECTOR },
    };
    for (const auto& [name, index] : table) {
        if (elementName == name) {
            return index;
        }
    }
    return -1;
}

// Nothing is reserved here, unlike the binary path: the carver takes pool chunks as nodes are
// made, so every make and copy is tested for null.
class XmlBuilder {
public:
    XmlBuilder(AttributePool& pool, const char* source)
        : m_carver(pool)
        , m_source(source)
    {
    }

    // Null only when the allocator refuses.
    CompoundAttribute* buildObject(const TiXmlElement& element, const char* name)
    {
        auto* node = m_carver.make<CompoundAttribute>();
        if (node == nullptr || !m_carver.copyText(name, std::strlen(name), node->name)) {
            return nullptr;
        }
        // The first pass counts usable children and logs each dropped element once; the second
        // pass repeats the test silently.
        uint32_t count = 0;
        for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
             child = child->NextSiblingElement()) {
            if (usable(*child, true)) {
                ++count;
            }
        }
        AttributePtr* children = m_carver.array<AttributePtr>(count);
        if (count > 0 && children == nullptr) {
            return nullptr;
        }
        uint32_t filled = 0;
        // filled < count keeps the second pass inside the array sized by the first.
        for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr && filled < count;
             child = child->NextSiblingElement()) {
            if (!usable(*child, false)) {
                continue;
            }
            // usable has ruled out -1, so the narrowing cast keeps a valid index.
            auto typeIndex = static_cast<uint8_t>(typeIndexOfElement(child->ValueStr()));
            IAttribute* childNode = build(*child, typeIndex);
            if (childNode == nullptr) {
                return nullptr;
            }
            children[filled++] = AttributePtr { typeIndex, childNode };
        }
        // Stable, so children with equal names stay in document order; sorting makes every XML
        // object fit the binary search of look-ups.
        std::stable_sort(children, children + count, lessByName);
        node->children = Vector<AttributePtr> { count, children };
        return node;
    }

private:
    // An element counts only with a known tag and a "name" attribute; "value" is optional.
    bool usable(const TiXmlElement& element, bool report)
    {
        if (typeIndexOfElement(element.ValueStr()) < 0) {
            if (report) {
                logWarning("QIP: %s: unknown element <%s> at line %d; dropped", m_source, element.Value(),
                    element.Row());
            }
            return false;
        }
        if (element.Attribute("name") == nullptr) {
            if (report) {
                logWarning("QIP: %s: <%s> without \"name\" at line %d; dropped", m_source, element.Value(),
                    element.Row());
            }
            return false;
        }
        return true;
    }

    // The "value" text, or null with a warning.
    const char* valueOf(const TiXmlElement& element)
    {
        const char* value = element.Attribute("value");
        if (value == nullptr) {
            logWarning("QIP: %s: <%s> \"%s\" without \"value\" at line %d; left empty", m_source,
                element.Value(), element.Attribute("name"), element.Row());
        }
        return value;
    }

    void reportNumber(const TiXmlElement& element, const char* text)
    {
        logWarning("QIP: %s: <%s> \"%s\" at line %d: \"%s\" is not a number; read as 0", m_source,
            element.Value(), element.Attribute("name"), element.Row(), text);
    }

    int32_t readInteger(const TiXmlElement& element, const char* text)
    {
        size_t used = 0;
        int32_t value = parseInt32(text, &used);
        // used == 0 means no character was consumed, as with "abc".
        if (used == 0) {
            reportNumber(element, text);
        }
        return value;
    }

    // A value beyond the float range, such as 1e39, is clamped to FLT_MAX, about 3.4e38, before
    // narrowing rather than becoming infinity.
    float readFloat(const TiXmlElement& element, const char* text)
    {
        size_t used = 0;
        double value = parseDouble(text, &used);
        if (used == 0) {
            reportNumber(element, text);
        }
        // Stream extraction stops at the float range.
        return static_cast<float>(std::clamp(value, -double { FLT_MAX }, double { FLT_MAX }));
    }

    template <class T> bool readElements(const TiXmlElement& element, const char* text, Vector<T>& out)
    {
        out = Vector<T> {};
        // A missing value leaves an empty vector: count 0 and no data, and it is not a failure.
        if (text == nullptr) {
            return true;
        }
        // Each comma-separated part is read on its own: "1,2.5,x" gives three elements, the last
        // reported as not a number.
        std::vector<std::string> parts = split(text, ",");
        out.count = static_cast<uint32_t>(parts.size());
        out.data = m_carver.array<T>(out.count);
        if (out.data == nullptr) {
            return false;
        }
        for (uint32_t i = 0; i < out.count; ++i) {
            if constexpr (std::is_same_v<T, float>) {
                out.data[i] = readFloat(element, parts[i].c_str());
            } else {
                out.data[i] = readInteger(element, parts[i].c_str());
            }
        }
        return true;
    }

    IAttribute* build(const TiXmlElement& element, uint8_t typeIndex)
    {
        const char* name = element.Attribute("name");
        if (typeIndex == INDEX_OBJECT) {
            return buildObject(element, name);
        }
        IAttribute* node = nullptr;
        const char* value = valueOf(element);
        switch (typeIndex) {
        case INDEX_INTEGER: {
            auto* typed = m_carver.make<Attribute<0>>();
            if (typed != nullptr && value != nullptr) {
                typed->value = readInteger(element, value);
            }
            node = typed;
            break;
        }
        case INDEX_FLOAT: {
            auto* typed = m_carver.make<Attribute<1>>();
            if (typed != nullptr && value != nullptr) {
                typed->value = readFloat(element, value);
            }
            node = typed;
            break;
        }
        case INDEX_BOOLEAN: {
            auto* typed = m_carver.make<Attribute<3>>();
            if (typed != nullptr && value != nullptr) {
                // Only the exact text "true" is true; "True" or "1" read as false.
                typed->value = std::strcmp(value, "true") == 0 ? 1 : 0;
            }
            node = typed;
            break;
        }
        case INDEX_STRING: {
            auto* typed = m_carver.make<Attribute<2>>();
            // A missing value becomes the empty string, stored with count 1.
            const char* text = value != nullptr ? value : "";
            if (typed == nullptr || !m_carver.copyText(text, std::strlen(text), typed->value)) {
                return nullptr;
            }
            node = typed;
            break;
        }
        case INDEX_IVECTOR: {
            auto* typed = m_carver.make<VectorAttribute<6>>();
            if (typed == nullptr || !readElements(element, value, typed->values)) {
                return nullptr;
            }
            node = typed;
            break;
        }
        default: {
            auto* typed = m_carver.make<VectorAttribute<5>>();
            if (typed == nullptr || !readElements(element, value, typed->values)) {
                return nullptr;
            }
            node = typed;
            break;
        }
        }
        // The name is copied last; usable has already ensured the attribute exists.
        if (node == nullptr || !m_carver.copyText(name, std::strlen(name), node->name)) {
            return nullptr;
        }
        return node;
    }

    Carver m_carver;
    const char* m_source;
};

CompoundAttribute* parseXml(const uint8_t* bytes, uint32_t count, AttributePool& pool, const char* source)
{
    // Copied into a std::string so the parser gets zero-terminated text even when the input buffer
    // has no terminator.
    std::string text(reinterpret_cast<const char*>(bytes), count);
    TiXmlDocument document;
    if (!xmlParseText(document, text.c_str(), text.size(), source)) {
        return nullptr;
    }
    const TiXmlElement* first = document.FirstChildElement();
    if (first == nullptr) {
        logError("QIP: %s holds no element", source);
        return nullptr;
    }
    // The root object is the first "object" child of the document's first element; that outer
    // element's tag is not checked.
    const TiXmlNode* top = first->FirstChild("object");
    if (top == nullptr || top->ToElement() == nullptr) {
        logError("QIP: %s: <%s> holds no \"object\" element", source, first->Value());
        return nullptr;
    }
    const TiXmlElement& root = *top->ToElement();
    const char* name = root.Attribute("name");
    // A nameless root is kept with the empty name rather than refused.
    if (name == nullptr) {
        logWarning("QIP: %s: the root object has no \"name\"", source);
        name = "";
    }
    XmlBuilder builder(pool, source);
    CompoundAttribute* result = builder.buildObject(root, name);
    if (result == nullptr) {
        logError("QIP: %s: out of memory", source);
    }
    return result;
}

} // namespace

CompoundAttribute* parseAttributeTree(
    const void* bytes, uint32_t count, AttributePool& pool, const char* source)
{
    // The source text appears only in log messages.
    if (source == nullptr) {
        source = "template data";
    }
    if (bytes == nullptr) {
        logError("QIP: %s: no bytes", source);
        return nullptr;
    }
    const auto* data = static_cast<const uint8_t*>(bytes);
    // Inputs shorter than 5 bytes, or not starting with "qipa", are parsed as XML.
    if (count >= 5 && std::memcmp(data, "qipa", 4) == 0) {
        return parseBinary(data, count, pool, source);
    }
    return parseXml(data, count, pool, source);
}

} // namespace QIP
