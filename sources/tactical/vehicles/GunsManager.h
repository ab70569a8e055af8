// GunsManager: the gun and ammunition tables of the game parameters. So far
// it keeps the tree; the tables are read with the guns' own work.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/attr/Attribute.h"

class GunsManager : public QCC::Singleton<GunsManager> {
public:
    explicit GunsManager(const Attr::AttributeHandle& gameParams)
        : m_gameParams(gameParams)
    {
    }
    const Attr::AttributeHandle& getGameParams() const { return m_gameParams; }

private:
    Attr::AttributeHandle m_gameParams;
};
