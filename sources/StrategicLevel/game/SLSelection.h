// SLSelection: what the model asks of a nation's selection on the map. The
// selection helper of the input stands above the model and implements it;
// the registration catalogue names what makes it, and what forgets the
// frame's picks (pointers to persons, cities and fortifications under the
// mouse) when the persons they may name are deleted. Main thread only.
#pragma once

#include <memory>

class SLPlayer;

class SLSelection {
public:
    using Maker = std::unique_ptr<SLSelection> (*)(SLPlayer* player);

    virtual ~SLSelection() = default;

    virtual void unselectAllPersons() = 0;
    virtual void unselectCity() = 0;
    virtual void unselectFortification() = 0;

    // The nation's selection from the registered maker; null without one.
    static std::unique_ptr<SLSelection> make(SLPlayer* player)
    {
        return s_maker != nullptr ? s_maker(player) : nullptr;
    }
    static void setMaker(Maker maker) { s_maker = maker; }
    // The frame's picks are forgotten.
    static void resetPicks()
    {
        if (s_resetPicks != nullptr) {
            s_resetPicks();
        }
    }
    static void setPicksReset(void (*reset)()) { s_resetPicks = reset; }

private:
    static inline Maker s_maker = nullptr;
    static inline void (*s_resetPicks)() = nullptr;
};
