// What the GUI toolkit asks of the floors above it, as interfaces those
// floors fill in at start-up: the text table that translates captions and
// tooltips, and the player of interface sounds.
#pragma once

#include "platform/CodePage.h"

#include <cstdint>
#include <string>

namespace gui_types {

// Translates text keys ("IDS_...") into the player's texts. A key the table
// does not know comes back as it was given. The two further queries are
// reserved for texts a table may add later; they answer the empty text.
class StringInterface {
public:
    virtual ~StringInterface() = default;
    virtual WString getTextW(const WString& key) = 0;
    virtual WString getText(const std::string& key) = 0;
    virtual WString getExtraTextW(const WString&) { return WString(); }
    virtual WString getExtraText(const std::string&) { return WString(); }
};

// Plays interface sounds by sound key; returns the sound's slot handle, or
// -1 when nothing plays.
class MediaCenter {
public:
    virtual ~MediaCenter() = default;
    virtual int32_t playGuiSound(const std::string& name, bool loop, float volume) = 0;
};

} // namespace gui_types
