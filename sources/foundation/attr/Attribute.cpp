/*
 * Converts attribute values to and from their text forms, and builds, clones and looks up nodes of
 * the attribute tree. Each type code has a valueToText/textToValue pair, and TypedAttribute<N>
 * picks the pair by overload on its ValueType. Binary data and wide strings travel as base64, with
 * wide strings first laid out as low-byte-first pairs. createAttribute sends a type code to
 * makeNode<N> for the type's default value, and typeCodeOf turns an element name into that code.
 * Object clones recurse through child maps, and findPath walks a parsed AttributePath through
 * nested maps.
 */
#include "foundation/attr/Attribute.h"

#include "foundation/data/Base64.h"
#include "foundation/log/Log.h"
#include "foundation/text/NumberFormat.h"

#include <cstring>
#include <vector>

namespace Attr {

namespace {

// Deeper object nesting than this can only be a node that contains itself.
constexpr int kMaxCloneDepth = 1024;
// Counts the object clones now on this thread's stack; clone raises it before recursing into
// children and lowers it afterwards.
thread_local int t_cloneDepth = 0;

std::string encodeBase64(const void* bytes, uint64_t length)
{
    if (length == 0) {
        return std::string();
    }
    // Four characters per started group of three bytes, plus one spare byte: 5 bytes make 2
    // groups, so 8 characters plus 1 gives 9.
    uint64_t capacity = (length / 3 + (length % 3 != 0 ? 1 : 0)) * 4 + 1;
    // The encoder takes 32-bit lengths, so a larger text cannot be asked for.
    if (capacity > UINT32_MAX) {
        logError("Attr: a binary value of %llu bytes is too large for its text form",
            static_cast<unsigned long long>(length));
        return std::string();
    }
    std::string text(static_cast<size_t>(capacity), '\0');
    if (base64Encode(static_cast<uint32_t>(capacity), text.data(), bytes, static_cast<uint32_t>(length))
        != 0) {
        return std::string();
    }
    // Cuts off the spare byte, leaving only the four-per-group characters.
    text.resize(static_cast<size_t>(capacity - 1));
    return text;
}

// Decodes into a zero-filled buffer of `capacity` bytes; false on malformed
// text, leaving the buffer zero-filled.
bool decodeBase64(const std::string& text, std::vector<uint8_t>& buffer, uint64_t capacity, uint32_t& length)
{
    length = 0;
    if (capacity > UINT32_MAX) {
        buffer.clear();
        return false;
    }
    // The zero fill matters: the wide-string reader stops at the first zero unit, so the unused
    // tail reads as the end of the string.
    buffer.assign(static_cast<size_t>(capacity), 0);
    if (base64Decode(text.c_str(), buffer.data(), static_cast<uint32_t>(capacity), &length) != 0) {
        // Partial output is wiped, so a failed decode yields the same zeros as an empty one.
        std::fill(buffer.begin(), buffer.end(), 0);
        length = 0;
        return false;
    }
    return true;
}

// Text forms, one pair per type code.
void valueToText(const SharedPtr<QCC::DataChunk>& chunk, std::string& out)
{
    // A null handle or an unallocated chunk gives the empty text.
    if (!chunk || chunk->data == nullptr) {
        out.clear();
        return;
    }
    out = encodeBase64(chunk->data, chunk->size);
}

void valueToText(bool value, std::string& out)
{
    out = value ? "true" : "false";
}

void valueToText(const WString& value, std::string& out)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(value.size() * 2);
    for (char16_t unit : value) {
        // Low byte first: the unit 0x0041 becomes the bytes 41 00, matching the reassembly in
        // textToValue below.
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    out = encodeBase64(bytes.data(), bytes.size());
}

void valueToText(int32_t value, std::string& out)
{
    out = std::to_string(value);
}

void valueToText(double value, std::string& out)
{
    // Nine significant digits.
    out = gcvtString(value, 9);
}

void valueToText(const std::string& value, std::string& out)
{
    out = value;
}

void valueToText(const AttributeMapHandle&, std::string& out)
{
    // Objects have no value text. Reading this text back gives a null map, so children never
    // travel through these forms.
    out = "{...}";
}

bool textToValue(std::string_view text, SharedPtr<QCC::DataChunk>& value)
{
    // The value always gets a new chunk, even when the text turns out malformed.
    value = SharedPtr<QCC::DataChunk>(new QCC::DataChunk);
    std::vector<uint8_t> buffer;
    uint32_t length = 0;
    // Room for three bytes per four characters plus one spare group: 8 characters allow 9 bytes,
    // of which at most 6 decode.
    bool ok = decodeBase64(std::string(text), buffer, (text.size() / 4 + 1) * 3, length);
    // When nothing decoded, the chunk stays unallocated.
    if (length > 0 && value->allocate(length)) {
        std::memcpy(value->data, buffer.data(), length);
    }
    return ok;
}

bool textToValue(std::string_view text, bool& value)
{
    // Only the exact text "true" is true; "TRUE" or "1" read as false.
    value = text == "true";
    return true;
}

bool textToValue(std::string_view text, WString& value)
{
    std::vector<uint8_t> buffer;
    uint32_t length = 0;
    uint64_t units = uint64_t { text.size() } + 1;
    // The capacity is larger than any decode of the text can fill: 8 characters allow 18 bytes but
    // decode to at most 6, so a zero tail always follows the decoded units.
    bool ok = decodeBase64(std::string(text), buffer, units * 2, length);
    value.clear();
    for (size_t i = 0; i + 1 < buffer.size(); i += 2) {
        auto unit = static_cast<char16_t>(buffer[i] | (buffer[i + 1] << 8));
        // The first zero unit ends the string, so an embedded zero unit cuts off the rest.
        if (unit == 0) {
            break;
        }
        value.push_back(unit);
    }
    return ok;
}

bool textToValue(std::string_view text, int32_t& value)
{
    // The number reader wants a terminated text; numbers are short.
    std::string terminated(text);
    value = parseInt32(terminated.c_str());
    return true;
}

bool textToValue(std::string_view text, double& value)
{
    std::string dotted(text);
    for (char& c : dotted) {
        // A decimal comma is read as a dot, so "1,5" gives 1.5.
        if (c == ',') {
            c = '.';
        }
    }
    value = parseDouble(dotted.c_str());
    return true;
}

bool textToValue(std::string_view text, std::string& value)
{
    value.assign(text.data(), text.size());
    return true;
}

bool textToValue(std::string_view, AttributeMapHandle& value)
{
    value = nullAttributeMap();
    return true;
}

template <int N> AttributeHandle makeNode(std::string_view name)
{
    using ValueType = typename AttributeTraits<N>::ValueType;
    // Binary and object nodes get a freshly allocated chunk or map, so each new node starts with a
    // non-null value of its own; the other types are value-initialised.
    if constexpr (N == TYPE_BINARY) {
        return AttributeHandle(new TypedAttribute<N>(std::string(name), ValueType(new QCC::DataChunk)));
    } else if constexpr (N == TYPE_OBJECT) {
        return AttributeHandle(new TypedAttribute<N>(std::string(name), ValueType(new AttributeMap)));
    } else {
        return AttributeHandle(new TypedAttribute<N>(std::string(name), ValueType {}));
    }
}

} // namespace

const std::string& typeNameOf(int typeCode)
{
    // Indexed by type code, so the order must match the enum, 0 through 6.
    static const std::string names[TYPE_COUNT] = {
        "binary",
        "boolean",
        "widestring",
        "integer",
        "float",
        "string",
        "object",
    };
    static const std::string none;
    // The static empty string keeps the returned reference valid for any code.
    if (typeCode < 0 || typeCode >= TYPE_COUNT) {
        return none;
    }
    return names[typeCode];
}

const AttributeHandle& nullAttribute()
{
    static const AttributeHandle handle;
    return handle;
}

const AttributeMapHandle& nullAttributeMap()
{
    static const AttributeMapHandle handle;
    return handle;
}

AttributeHandle createAttribute(std::string_view name, int typeCode)
{
    switch (typeCode) {
    case TYPE_BINARY:
        return makeNode<TYPE_BINARY>(name);
    case TYPE_BOOLEAN:
        return makeNode<TYPE_BOOLEAN>(name);
    case TYPE_WIDESTRING:
        return makeNode<TYPE_WIDESTRING>(name);
    case TYPE_INTEGER:
        return makeNode<TYPE_INTEGER>(name);
    case TYPE_FLOAT:
        return makeNode<TYPE_FLOAT>(name);
    case TYPE_STRING:
        return makeNode<TYPE_STRING>(name);
    case TYPE_OBJECT:
        return makeNode<TYPE_OBJECT>(name);
    default:
        // An unknown name reaches this case through typeCodeOf's -1.
        return nullAttribute();
    }
}

int typeCodeOf(std::string_view typeName)
{
    // The order in which the names are compared. Every element of a file
    // passes here, so the names are compared as constants.
    static constexpr std::pair<std::string_view, int> order[] = {
        { "object", TYPE_OBJECT },
        { "string", TYPE_STRING },
        { "float", TYPE_FLOAT },
        { "integer", TYPE_INTEGER },
        { "widestring", TYPE_WIDESTRING },
        { "boolean", TYPE_BOOLEAN },
        { "binary", TYPE_BINARY },
    };
    // A linear scan with exact comparison; any text that is not listed falls through to -1.
    for (const auto& [nameOfType, code] : order) {
        if (typeName == nameOfType) {
            return code;
        }
    }
    return -1;
}

AttributeHandle createAttributeByTypeName(std::string_view name, std::string_view typeName)
{
    return createAttribute(name, typeCodeOf(typeName));
}

template <int N>
TypedAttribute<N>::TypedAttribute(std::string name, const ValueType& initial)
    : AbstractAttribute(std::move(name))
    , value(new ValueContainer<N>(initial))
{
}

template <int N> void TypedAttribute<N>::getValueString(std::string& out) const
{
    valueToText(value->get(), out);
}

template <int N> std::string TypedAttribute<N>::toString() const
{
    std::string text;
    valueToText(value->get(), text);
    return text;
}

template <int N> bool TypedAttribute<N>::setValueString(std::string_view text)
{
    // Holders that store a value of the type (containers, and providers over
    // a variable of it) are written in place; this saves a copy of every
    // text a file loads.
    if (ValueType* stored = value->getAddress()) {
        // A float provider returns null here (its variable is a float), so it takes the path
        // below: the text is parsed into a double, then set narrows it.
        return textToValue(text, *stored);
    }
    ValueType parsed {};
    bool ok = textToValue(text, parsed);
    // The value is stored even when parsing failed, so malformed base64 leaves the empty value in
    // place.
    value->set(parsed);
    return ok;
}

template <int N> AttributeHandle TypedAttribute<N>::clone(const char* newName, bool detachValues) const
{
    std::string cloneName = newName != nullptr ? std::string(newName) : name;
    if constexpr (N == TYPE_OBJECT) {
        AttributeMapHandle children(new AttributeMap);
        // An object clone gets a new map of its own, so inserting into the clone never changes the
        // source.
        AttributeHandle result(new TypedAttribute<N>(cloneName, children));
        AttributeMapHandle source = value->get();
        if (!source) {
            return result;
        }
        // Only a map that contains itself can reach this depth; past it, the clone keeps an empty
        // child map instead of recursing without end.
        if (t_cloneDepth >= kMaxCloneDepth) {
            logError("Attr: \"%s\" is nested deeper than %d levels (a node inside itself?); its children "
                     "are not cloned",
                name.c_str(), kMaxCloneDepth);
            return result;
        }
        ++t_cloneDepth;
        for (const auto& entry : *source) {
            if (!entry.second) {
                continue;
            }
            // Children keep their own names. With detachValues, each child's own clone already
            // detached the grandchildren, so the whole subtree ends up with holders of its own.
            AttributeHandle copy = entry.second->clone(nullptr, detachValues);
            children->insert(copy);
            if (detachValues) {
                copy->detach();
            }
        }
        --t_cloneDepth;
        return result;
    } else {
        auto* node = new TypedAttribute<N>(cloneName, ValueType {});
        AttributeHandle result(node);
        // The default value's container is dropped. The clone now shares the source's holder, so a
        // write through either node shows in both.
        node->value = value;
        return result;
    }
}

template <int N> void TypedAttribute<N>::detach()
{
    // A snapshot taken through get(): a provider's variable is read at this moment. A binary value
    // copies the chunk handle, so both holders share the chunk.
    value = SharedPtr<AttributeValue<N>>(new ValueContainer<N>(value->get()));
}

template class TypedAttribute<TYPE_BINARY>;
template class TypedAttribute<TYPE_BOOLEAN>;
template class TypedAttribute<TYPE_WIDESTRING>;
template class TypedAttribute<TYPE_INTEGER>;
template class TypedAttribute<TYPE_FLOAT>;
template class TypedAttribute<TYPE_STRING>;
template class TypedAttribute<TYPE_OBJECT>;

// AttributeMap

const AttributeHandle& AttributeMap::find(std::string_view name) const
{
    auto it = m_children.find(name);
    // The reference points into the map or at the static null handle, and stays valid only while
    // that entry remains.
    return it != m_children.end() ? it->second : nullAttribute();
}

AttributeHandle AttributeMap::getOrCreate(const std::string& name, int typeCode)
{
    auto it = m_children.find(name);
    if (it != m_children.end()) {
        // An existing child is returned even when its type differs from typeCode.
        return it->second;
    }
    return insertNew(name, typeCode);
}

AttributeHandle AttributeMap::insertNew(const std::string& name, int typeCode)
{
    AttributeHandle node = createAttribute(name, typeCode);
    insert(node);
    return node;
}

bool AttributeMap::insert(const AttributeHandle& child)
{
    if (!child) {
        return false;
    }
    // Files and clones hand children over in name order: the end is the hint,
    // which appends without a search; a child that belongs elsewhere costs an
    // ordinary search.
    size_t before = m_children.size();
    // With the end as hint, try_emplace never overwrites: a taken name leaves the old child in
    // place.
    m_children.try_emplace(m_children.end(), child->name, child);
    // The size comparison is the only sign that an insertion happened.
    return m_children.size() != before;
}

void AttributeMap::replace(const AttributeHandle& child)
{
    if (!child) {
        return;
    }
    // Unlike insert, this overwrites a child of the same name.
    m_children.insert_or_assign(child->name, child);
}

const AttributeHandle& AttributeMap::findPath(const AttributePath& path) const
{
    const AttributeMap* map = this;
    const AttributePath* part = &path;
    for (;;) {
        const AttributeHandle& found = map->find(part->name);
        // The search stops when a part is missing or at the last part. For "A.B" with A an
        // integer, the check below gives null.
        if (!found || !part->next) {
            return found;
        }
        if (found->getType() != TYPE_OBJECT) {
            return nullAttribute();
        }
        // The tree keeps the child map alive; the copied handle only borrows it.
        map = found->getValue<TYPE_OBJECT>().get();
        if (map == nullptr) {
            return nullAttribute();
        }
        part = part->next.get();
    }
}

// AttributePath

AttributePath::AttributePath(const std::string& text, bool parseText)
    : name(text)
{
    // Empty text keeps a single part with an empty name.
    if (parseText && !text.empty()) {
        parse(text);
    }
}

AttributePath::~AttributePath()
{
    // Unlink the chain part by part: a long path must not recurse once per part.
    SharedPtr<AttributePath> chain = std::move(next);
    // A use count of one means this chain alone owns the part. Each part's next is moved out
    // before the part is dropped, so its destructor finds no chain to walk. Parts shared with
    // other paths are left to their other owners.
    while (chain && chain.useCount() == 1) {
        SharedPtr<AttributePath> rest = std::move(chain->next);
        chain = std::move(rest);
    }
}

void AttributePath::parse(const std::string& text)
{
    AttributePath* part = this;
    size_t start = 0;
    for (;;) {
        // Each dot ends a part: "A.B.C" gives three parts, and "A..B" gives an empty middle part.
        size_t dot = text.find('.', start);
        if (dot == std::string::npos) {
            part->name = text.substr(start);
            part->next.reset();
            return;
        }
        part->name = text.substr(start, dot - start);
        // The new part is built unparsed and starts empty; its name is set on the next pass.
        part->next = SharedPtr<AttributePath>(new AttributePath(std::string(), false));
        part = part->next.get();
        start = dot + 1;
    }
}

} // namespace Attr
