// What the GUI toolkit asks of the floors above it, as interfaces those
// floors fill in at start-up: the text table that translates captions and
// tooltips, and the player of interface sounds.
#pragma once

#include "platform/CodePage.h"

#include <cstdint>
#include <string>

namespace gui_types {

// Translates text keys ("IDS_...") into the player's texts. A key the table
// does not know comes back as it was given.
class StringInterface {
public:
    virtual ~StringInterface() = default;
    virtual WString getTextW(const WString& key) = 0;
    virtual WString getText(const std::string& key) = 0;
};

// Plays interface sounds by sound key; returns the sound's slot handle, or
// -1 when nothing plays.
class MediaCenter {
public:
    virtual ~MediaCenter() = default;
    virtual int32_t playGuiSound(const std::string& name, bool loop, float volume) = 0;
};

} // namespace gui_types
