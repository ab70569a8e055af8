// SLSquadManager: the strategic squad types. So far its types list is empty;
// loadSquadTypes reads them once the squad tables exist.
#pragma once

#include "foundation/Singleton.h"

class SLSquadManager : public QCC::Singleton<SLSquadManager> {
public:
    SLSquadManager() = default;
    void loadSquadTypes() { m_loaded = true; }
    bool typesLoaded() const { return m_loaded; }

private:
    bool m_loaded = false;
};
