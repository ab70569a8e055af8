// SaveLoadPanel: the save and load dialog, made at start-up.
#pragma once

#include "foundation/Singleton.h"

class SaveLoadPanel : public QCC::Singleton<SaveLoadPanel> {
public:
    SaveLoadPanel() = default;
};
