// Vectors and quaternions kept in attribute trees: a Vector3 as one string
// node of three numbers ("1. ,2.5 ,0."), a quaternion as an object node with
// the float children "X", "Y", "Z" and "W".
#pragma once

#include "foundation/attr/Attribute.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector3.h"

// A new string node: x, y and z with 15 significant digits joined by " ,".
Attr::AttributeHandle createVector3Attribute(const Vector3& vector, const std::string& name);
// The child's text cut at ","; exactly three parts give the vector, a
// missing child or any other count gives the default.
Vector3 getVector3Attribute(
    const Attr::AttributeHandle& parent, const std::string& childName, const Vector3& defaultValue);

// A new object node with the float children "X", "Y", "Z", "W".
Attr::AttributeHandle createVectorObjectAttribute(const Quaternion& vector, const std::string& name);
// The children "X", "Y", "Z", "W" of the node; a missing child (or one that
// is not a number) keeps that component of the default, a null node the
// whole default.
Quaternion readVectorObjectAttribute(const Quaternion& defaultValue, const Attr::AttributeHandle& node);
