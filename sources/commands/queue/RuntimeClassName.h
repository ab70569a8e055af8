// The class name of an object as debug views show it: the most derived class
// with its namespaces ("TLManUnit", "AISoldierCommands::AICFire"), never a
// compiler's mangled form.
#pragma once

#include <string>
#include <typeinfo>

// The readable name of a type_info; the raw name when it cannot be decoded.
std::string readableTypeName(const std::type_info& type);

template <class T> std::string runtimeClassName(const T& object)
{
    return readableTypeName(typeid(object));
}
