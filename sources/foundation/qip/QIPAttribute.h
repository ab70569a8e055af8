// QIP trees: the read-only template trees of units, squads, models and
// physics descriptions.
//
// Unlike the Attr trees, nodes are not counted or bound: every node, name and
// value lives in a QIP::AttributePool and the tree is valid exactly as long
// as the pool. An object node keeps its children in a vector sorted by name
// (unsigned bytes, as C strings) and finds them by binary search, so a look-up
// costs one search per path part and allocates nothing. Trees are built once
// by parseAttributeTree (QIPParser.h) and never changed; read them on one
// thread (getValueString shares one buffer per node class).
#pragma once

#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector3.h"

#include <cstddef>
#include <cstdint>

namespace QIP {

class IAttribute;

// `count` bytes at `data`, the last of them the terminating zero.
struct String {
    uint32_t count = 0;
    const char* data = nullptr;

    const char* c_str() const { return data != nullptr ? data : ""; }
};

template <class T> struct Vector {
    uint32_t count = 0;
    T* data = nullptr;

    T& operator[](uint32_t index) const { return data[index]; }
    T* begin() const { return data; }
    T* end() const { return data + count; }
};

// One child entry: the type index the child was stored with, and the node
// (owned by the pool, not by the entry).
struct AttributePtr {
    uint8_t type = 0;
    IAttribute* node = nullptr;
};

// Type indexes of child entries; a float vector stored as "vector3" keeps
// index 7 in its entry but is an ordinary float vector (type 5).
enum TypeIndex : uint8_t {
    INDEX_INTEGER = 0,
    INDEX_FLOAT = 1,
    INDEX_STRING = 2,
    INDEX_BOOLEAN = 3,
    INDEX_OBJECT = 4,
    INDEX_FVECTOR = 5,
    INDEX_IVECTOR = 6,
    INDEX_VECTOR3 = 7,
};

// The node base; what every non-compound node answers.
class IAttribute {
public:
    IAttribute() = default;
    IAttribute(const IAttribute&) = delete;
    IAttribute& operator=(const IAttribute&) = delete;
    // Frees nothing: the pool owns the memory.
    virtual ~IAttribute() = default;

    // The child named exactly `name`, or null.
    virtual IAttribute* findChild(const char* name) const;
    // The descendant named by the dotted path, or null.
    virtual IAttribute* findPath(const char* path) const;
    // Position of the first child whose name is not less than `name` (the
    // child count when all are less); -1 on a node without children.
    virtual int32_t indexOf(const char* name) const;
    // The child at the position; null outside 0 .. childCount() - 1.
    virtual IAttribute* childAt(int32_t index) const;
    virtual int32_t childCount() const;
    virtual int getType() const;
    virtual const char* getTypeName() const;
    // The value as text. For integers, floats and vectors the text lives in
    // one buffer per node class that the next call on a node of that class
    // overwrites.
    virtual const char* getValueString() const;

    String name;
};

template <int N> class Attribute;

template <> class Attribute<0> : public IAttribute {
public:
    int getType() const override { return 0; }
    const char* getTypeName() const override { return "integer"; }
    const char* getValueString() const override;

    int32_t value = 0;
};

template <> class Attribute<1> : public IAttribute {
public:
    int getType() const override { return 1; }
    const char* getTypeName() const override { return "float"; }
    const char* getValueString() const override;

    float value = 0.0f;
};

template <> class Attribute<2> : public IAttribute {
public:
    int getType() const override { return 2; }
    const char* getTypeName() const override { return "string"; }
    const char* getValueString() const override { return value.c_str(); }

    String value;
};

template <> class Attribute<3> : public IAttribute {
public:
    int getType() const override { return 3; }
    const char* getTypeName() const override { return "boolean"; }
    const char* getValueString() const override { return value != 0 ? "true" : "false"; }

    uint8_t value = 0;
};

class CompoundAttribute : public IAttribute {
public:
    // Runs every child's destructor; frees nothing.
    ~CompoundAttribute() override;

    IAttribute* findChild(const char* name) const override;
    IAttribute* findPath(const char* path) const override;
    int32_t indexOf(const char* name) const override;
    IAttribute* childAt(int32_t index) const override;
    int32_t childCount() const override { return static_cast<int32_t>(children.count); }
    int getType() const override { return 4; }
    const char* getTypeName() const override { return "object"; }
    const char* getValueString() const override { return ""; }

    // The child named by the first `length` bytes of `name`.
    IAttribute* findChild(const char* name, size_t length) const;

    Vector<AttributePtr> children; // sorted by name
};

template <int N> class VectorAttribute;

template <> class VectorAttribute<5> : public IAttribute {
public:
    int getType() const override { return 5; }
    const char* getTypeName() const override { return "fvector"; }
    // The elements as floats, joined by ",".
    const char* getValueString() const override;

    Vector<float> values;
};

template <> class VectorAttribute<6> : public IAttribute {
public:
    int getType() const override { return 6; }
    const char* getTypeName() const override { return "ivector"; }
    // The elements in decimal, joined by ",".
    const char* getValueString() const override;

    Vector<int32_t> values;
};

// The first three elements; those beyond the count are 0.
Vector3 vector3FromFloatVector(const VectorAttribute<5>& node);

} // namespace QIP

// The child `name` of the node as a vector (a float vector, or an integer
// vector converted); the zero vector for a null node, a missing child or a
// child of another kind. With `convert` x and y are scaled by 12.5 and z by -12.5.
Vector3 readCompoundVector3(const char* name, const QIP::IAttribute* compound, bool convert);

// The rotation of three Euler angles as the template files store them:
// Rz(angles.z) * Ry(angles.y) * Rx(angles.x), mirrored through the plane z = 0.
Quaternion eulerToQuaternion(const Vector3& angles);
