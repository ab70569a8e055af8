// Attribute trees: the named, typed nodes in which save games, configuration
// trees, battle hand-over data and every class's persistent state are kept.
//
// A node (Attr::AbstractAttribute) has a name and, in Attr::TypedAttribute<N>,
// a shared value holder. Holders are shared on purpose: a clone reads and
// writes its source's value until one of them is detached, and binding a node
// to a member variable (AttributeTree.h) swaps the holder for a provider over
// that variable, so the node always shows the member's current value.
// Object nodes hold their children in an Attr::AttributeMap ordered by the
// names' bytes. Nothing here throws or rejects text: unparsable numbers read
// as 0, and setValueString tells its caller when a base64 text was malformed.
// Trees live on one thread at a time. Nodes, holders, child maps and their
// entries come from the attribute pool (AttributePool.h).
#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/attr/AttributePool.h"
#include "foundation/data/DataChunk.h"
#include "platform/CodePage.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Attr {

// Type codes; stored in no file, but their names are the XML element names.
enum AttributeTypeCode {
    TYPE_BINARY = 0,
    TYPE_BOOLEAN = 1,
    TYPE_WIDESTRING = 2,
    TYPE_INTEGER = 3,
    TYPE_FLOAT = 4,
    TYPE_STRING = 5,
    TYPE_OBJECT = 6,
};
constexpr int TYPE_COUNT = 7;

class AbstractAttribute;
class AttributeMap;
class AttributePath;

using AttributeHandle = SharedPtr<AbstractAttribute>;
using AttributeMapHandle = SharedPtr<AttributeMap>;

// The value type of each type code.
template <int N> struct AttributeTraits;
template <> struct AttributeTraits<TYPE_BINARY> {
    using ValueType = SharedPtr<QCC::DataChunk>;
};
template <> struct AttributeTraits<TYPE_BOOLEAN> {
    using ValueType = bool;
};
template <> struct AttributeTraits<TYPE_WIDESTRING> {
    using ValueType = WString;
};
template <> struct AttributeTraits<TYPE_INTEGER> {
    using ValueType = int32_t;
};
template <> struct AttributeTraits<TYPE_FLOAT> {
    using ValueType = double;
};
template <> struct AttributeTraits<TYPE_STRING> {
    using ValueType = std::string;
};
template <> struct AttributeTraits<TYPE_OBJECT> {
    using ValueType = SharedPtr<AttributeMap>;
};

// "binary", "boolean", "widestring", "integer", "float", "string", "object";
// the empty text for a code outside 0..6.
const std::string& typeNameOf(int typeCode);
// The code of the type named exactly (case-sensitive) by the text; -1 for
// any other text.
int typeCodeOf(std::string_view typeName);

// The static null handles look-ups return; callers copy them.
const AttributeHandle& nullAttribute();
const AttributeMapHandle& nullAttributeMap();

// A new node of the type with the type's default value (an empty owning
// chunk, false, empty, 0, 0.0, empty, a new empty map); nullAttribute() for
// a code outside 0..6.
AttributeHandle createAttribute(std::string_view name, int typeCode);
// The same with the type chosen by its exact (case-sensitive) type name;
// nullAttribute() for any other name.
AttributeHandle createAttributeByTypeName(std::string_view name, std::string_view typeName);

// The abstract holder of a value of type code N.
template <int N> class AttributeValue : public PooledObject {
public:
    using ValueType = typename AttributeTraits<N>::ValueType;

    virtual ~AttributeValue() = default;
    virtual void get(ValueType& out) const = 0;
    virtual ValueType get() const = 0;
    // Address of the stored value; null where no value of ValueType is stored
    // (the float provider keeps a single-precision variable).
    virtual ValueType* getAddress() = 0;
    virtual void set(const ValueType& value) = 0;
};

// A holder that stores its value itself.
template <int N> class ValueContainer : public AttributeValue<N> {
public:
    using ValueType = typename AttributeTraits<N>::ValueType;

    explicit ValueContainer(const ValueType& initial)
        : value(initial)
    {
    }
    void get(ValueType& out) const override { out = value; }
    ValueType get() const override { return value; }
    ValueType* getAddress() override { return &value; }
    void set(const ValueType& newValue) override { value = newValue; }

    ValueType value;
};

// Which type code a member variable of type V is bound as.
template <class V> struct ProviderTraits;
template <> struct ProviderTraits<int32_t> {
    static constexpr int typeCode = TYPE_INTEGER;
};
template <> struct ProviderTraits<bool> {
    static constexpr int typeCode = TYPE_BOOLEAN;
};
template <> struct ProviderTraits<float> {
    static constexpr int typeCode = TYPE_FLOAT;
};
template <> struct ProviderTraits<std::string> {
    static constexpr int typeCode = TYPE_STRING;
};
template <> struct ProviderTraits<WString> {
    static constexpr int typeCode = TYPE_WIDESTRING;
};

// A holder over an outside variable: reading and writing the holder reads and
// writes the variable, which must outlive every node holding the provider. A
// float variable is widened on reading and rounded to float on writing.
template <class V> class VariableValueProvider : public AttributeValue<ProviderTraits<V>::typeCode> {
public:
    static constexpr int typeCode = ProviderTraits<V>::typeCode;
    using ValueType = typename AttributeTraits<typeCode>::ValueType;

    explicit VariableValueProvider(V* variable)
        : variable(variable)
    {
    }
    void get(ValueType& out) const override { out = static_cast<ValueType>(*variable); }
    ValueType get() const override { return static_cast<ValueType>(*variable); }
    ValueType* getAddress() override
    {
        if constexpr (std::is_same_v<V, ValueType>) {
            return variable;
        } else {
            return nullptr;
        }
    }
    void set(const ValueType& value) override
    {
        // IEEE narrowing: beyond the float range the variable becomes an infinity.
        *variable = static_cast<V>(value);
    }

    V* variable;
};

// The node base.
class AbstractAttribute : public PooledObject {
public:
    explicit AbstractAttribute(std::string name)
        : name(std::move(name))
    {
    }
    AbstractAttribute(const AbstractAttribute&) = delete;
    AbstractAttribute& operator=(const AbstractAttribute&) = delete;
    virtual ~AbstractAttribute() = default;

    virtual int getType() const = 0;
    // A function-static text per type, alive until exit.
    virtual const std::string& getTypeName() const = 0;
    virtual void getValueString(std::string& out) const = 0;
    virtual std::string toString() const = 0;
    // Parses the text by the type's rules and stores the result through the
    // holder. Every text gives a value; false only when a binary or wide
    // string text was not valid base64 (the value is then empty).
    virtual bool setValueString(std::string_view text) = 0;
    // A node of the same type named `newName` (null: this node's name). Scalar
    // clones share this node's holder; object clones copy the structure, and
    // with `detachValues` their leaves take copies of the current values.
    virtual AttributeHandle clone(const char* newName, bool detachValues) const = 0;
    // Gives the node a holder of its own, holding the current value.
    virtual void detach() = 0;

    // The value through the holder when the node is of type N; otherwise a
    // value-initialised one (null handle, false, 0, empty).
    template <int N> typename AttributeTraits<N>::ValueType getValue() const;

    std::string name;
};

template <int N> class TypedAttribute : public AbstractAttribute {
public:
    using ValueType = typename AttributeTraits<N>::ValueType;

    TypedAttribute(std::string name, const ValueType& initial);

    int getType() const override { return N; }
    const std::string& getTypeName() const override { return typeNameOf(N); }
    void getValueString(std::string& out) const override;
    std::string toString() const override;
    bool setValueString(std::string_view text) override;
    AttributeHandle clone(const char* newName, bool detachValues) const override;
    void detach() override;

    // Binds the node to a member variable: when loading, the node's current
    // value is first copied into the member; then the provider becomes the
    // node's holder.
    template <class V> void bind(const SharedPtr<VariableValueProvider<V>>& provider, bool loading)
    {
        static_assert(VariableValueProvider<V>::typeCode == N, "provider and node types differ");
        if (loading) {
            provider->set(value->get());
        }
        value = provider;
    }

    SharedPtr<AttributeValue<N>> value; // never null
};

extern template class TypedAttribute<TYPE_BINARY>;
extern template class TypedAttribute<TYPE_BOOLEAN>;
extern template class TypedAttribute<TYPE_WIDESTRING>;
extern template class TypedAttribute<TYPE_INTEGER>;
extern template class TypedAttribute<TYPE_FLOAT>;
extern template class TypedAttribute<TYPE_STRING>;
extern template class TypedAttribute<TYPE_OBJECT>;

template <int N> typename AttributeTraits<N>::ValueType AbstractAttribute::getValue() const
{
    if (getType() != N) {
        return typename AttributeTraits<N>::ValueType {};
    }
    return static_cast<const TypedAttribute<N>*>(this)->value->get();
}

// The children of an object node: one node per name, ordered by the names'
// unsigned bytes (a name that is a prefix of another comes first).
class AttributeMap : public PooledObject {
public:
    using Container = std::map<std::string, AttributeHandle, std::less<>,
        PoolAllocator<std::pair<const std::string, AttributeHandle>>>;
    using const_iterator = Container::const_iterator;

    AttributeMap() = default;
    AttributeMap(const AttributeMap&) = delete;
    AttributeMap& operator=(const AttributeMap&) = delete;

    // The child's handle, or nullAttribute().
    const AttributeHandle& find(std::string_view name) const;
    // The child of that name whatever its type, else a new node of the type
    // inserted under the name. A code outside 0..6 gives nullAttribute().
    AttributeHandle getOrCreate(const std::string& name, int typeCode);
    // Creates a node and inserts it when the name is free; returns the node
    // either way (outside the map when the name was taken).
    AttributeHandle insertNew(const std::string& name, int typeCode);
    // Inserts the child under its own name; false (nothing changes) when the
    // name is taken or the handle is null.
    bool insert(const AttributeHandle& child);
    // Puts the child under its own name, dropping a child that had it.
    void replace(const AttributeHandle& child);
    // The descendant named by the path, or nullAttribute(); never creates.
    const AttributeHandle& findPath(const AttributePath& path) const;

    size_t size() const { return m_children.size(); }
    bool empty() const { return m_children.empty(); }
    const_iterator begin() const { return m_children.begin(); }
    const_iterator end() const { return m_children.end(); }

private:
    Container m_children;
};

// One part of a dotted path ("BackgroundMusic.Tracks.Menu" is three parts).
class AttributePath : public PooledObject {
public:
    // The whole text as one name; split into parts when `parse` is set and
    // the text is not empty. A trailing "." gives a last part with an empty name.
    explicit AttributePath(const std::string& text, bool parse = true);
    ~AttributePath();
    AttributePath(const AttributePath&) = delete;
    AttributePath& operator=(const AttributePath&) = delete;

    void parse(const std::string& text);

    std::string name;
    SharedPtr<AttributePath> next; // null at the last part
};

} // namespace Attr
