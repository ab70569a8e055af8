// CNationsManager: the nations' unit tables, read from the node "Nations" of
// the game parameters. So far it keeps the node and finds a nation's entry
// in it; the tables are read with the units' own work.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/attr/Attribute.h"

#include <string>

class CNationsManager : public QCC::Singleton<CNationsManager> {
public:
    explicit CNationsManager(const Attr::AttributeHandle& nations)
        : m_nations(nations)
    {
    }
    const Attr::AttributeHandle& getNations() const { return m_nations; }
    // The nation's entry (its "PersonChip" and unit tables), or null.
    Attr::AttributeHandle getNation(const std::string& name) const;

private:
    Attr::AttributeHandle m_nations;
};
