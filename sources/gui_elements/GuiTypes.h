// What the GUI toolkit asks of the application without knowing it: the
// player of its element sounds. The application hands one to the overlay
// manager at start-up.
#pragma once

#include <string>

namespace gui_types {

class MediaCenter {
public:
    // Plays the interface sound of that key; the slot handle of the playing
    // sound, -1 when nothing plays.
    virtual int playGuiSound(const std::string& name, bool loop, float volume) = 0;

protected:
    ~MediaCenter() = default;
};

} // namespace gui_types
