// String-keyed factories: a registry maps a name to a creator of a new object
// of one family (command kinds, unit kinds, call functions ...).
//
// Registries are function-local statics of their getters, filled by static
// registration before the main function runs and read-only afterwards. Names
// are compared byte by byte (upper-case letters sort before lower-case ones);
// the first registration of a name wins and a duplicate is ignored without
// a message. Main thread only once filled.
#pragma once

#include <map>
#include <new>
#include <string>
#include <string_view>
#include <vector>

// A registry of the family whose creators return Base*.
template <class Base> using Factory = std::map<std::string, Base* (*)(), std::less<>>;

// The creator of a class made with its default constructor: a new T as a
// Base*, or null when there is no memory for it.
template <class Base, class T> Base* createDefault()
{
    return new (std::nothrow) T();
}

// Inserts the creator under the name; false, and nothing changed, when the
// name is already registered.
template <class Base>
bool registerCreator(Factory<Base>& registry, const std::string& name, Base* (*creator)())
{
    return registry.emplace(name, creator).second;
}

// A new object made by the name's creator; null for an unregistered name (or
// a creator that failed). The caller owns the result.
template <class Base> Base* createByTypeName(const Factory<Base>& registry, std::string_view name)
{
    auto found = registry.find(name);
    if (found == registry.end() || found->second == nullptr) {
        return nullptr;
    }
    return found->second();
}

// Every registered name, in the registry's order.
template <class Base> void listRegisteredNames(const Factory<Base>& registry, std::vector<std::string>& names)
{
    names.clear();
    names.reserve(registry.size());
    for (const auto& entry : registry) {
        names.push_back(entry.first);
    }
}
