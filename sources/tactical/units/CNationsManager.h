// CNationsManager: the nations' unit tables, read from the node "Nations" of
// the game parameters. So far it keeps the node; the tables are read with
// the units' own work.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/attr/Attribute.h"

class CNationsManager : public QCC::Singleton<CNationsManager> {
public:
    explicit CNationsManager(const Attr::AttributeHandle& nations)
        : m_nations(nations)
    {
    }
    const Attr::AttributeHandle& getNations() const { return m_nations; }

private:
    Attr::AttributeHandle m_nations;
};
