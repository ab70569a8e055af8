// CRelationsManager: the relations between the nations. A stand-in so far,
// made and deleted with the level's managers; relations, their colours and
// war declarations come with the diplomacy.
#pragma once

#include "foundation/Singleton.h"

class CRelationsManager : public QCC::Singleton<CRelationsManager> {
public:
    CRelationsManager() = default;
};
