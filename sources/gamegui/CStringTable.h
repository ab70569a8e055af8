// CStringTable: the player's texts by IDS key, and the text interface the
// GUI toolkit translates captions and tooltips through. No text table is
// read yet: every key reads as itself, as a key missing from the tables
// does. Main thread only.
#pragma once

#include "gui_elements/GuiTypes.h"

class CStringTable : public gui_types::StringInterface {
public:
    // The process's table.
    static CStringTable& instance();

    // The text of the key; the key itself, widened, when it has none.
    WString getText(const std::string& key) override;
    WString getTextW(const WString& key) override;
};
