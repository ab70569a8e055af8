// CEditor: the map editor, a tactical level with editing tools. So far it
// starts on a new empty map; the tools come with the editor's own work.
#pragma once

#include "tactical/level/CTacticLevel.h"

class CEditor : public CTacticLevel {
public:
    explicit CEditor(const std::string& name)
        : CTacticLevel(name)
    {
    }
    bool isEditor() const override { return true; }
};
