#include "render/objects/CNamedObject.h"

#include <map>

namespace {

int32_t g_unikalCounter = 0;

// Ordered byte-wise, so names are case-sensitive. Made on first use and kept
// to the end of the process, so objects destroyed late still find it.
std::map<std::string, CNamedObject*>& nameRegistry()
{
    static auto* registry = new std::map<std::string, CNamedObject*>();
    return *registry;
}

} // namespace

CObjectWithUnikalNumber::CObjectWithUnikalNumber()
    : m_unikalNumber(nextCounterValue())
{
}

int32_t CObjectWithUnikalNumber::counterValue()
{
    return g_unikalCounter;
}

int32_t CObjectWithUnikalNumber::nextCounterValue()
{
    // Wraps as the signed 32-bit counter of the original would, without
    // signed overflow in C++.
    g_unikalCounter = static_cast<int32_t>(static_cast<uint32_t>(g_unikalCounter) + 1u);
    return g_unikalCounter;
}

CNamedObject::CNamedObject(const std::string& baseName)
{
    setSuffixedName(baseName);
}

CNamedObject::~CNamedObject()
{
    unregisterName();
    m_name.clear();
}

bool CNamedObject::setName(const std::string& name)
{
    if (name == m_name) {
        return true;
    }
    unregisterName();
    m_name.clear();
    if (nameRegistry().count(name) != 0) {
        setSuffixedName(name);
        return false;
    }
    m_name = name;
    return registerName();
}

bool CNamedObject::setSuffixedName(const std::string& baseName)
{
    std::string candidate = baseName + "_" + std::to_string(counterValue());
    nextCounterValue();
    return setName(candidate);
}

bool CNamedObject::registerName()
{
    return nameRegistry().emplace(m_name, this).second;
}

bool CNamedObject::unregisterName()
{
    if (m_name.empty()) {
        return true;
    }
    return nameRegistry().erase(m_name) != 0;
}

bool CNamedObject::isNameRegistered(const std::string& name)
{
    return nameRegistry().count(name) != 0;
}

size_t CNamedObject::registeredNameCount()
{
    return nameRegistry().size();
}
