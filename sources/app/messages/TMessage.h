// TMessage: the short messages drawn straight onto the frame (a cheat mode
// switched on, a unit on fire, a task timer), at most 30 at a time, each at
// a pixel position in its colour for a number of frames, optionally
// blinking. Game code adds them from any thread; the engine facade draws
// and ages them once per rendered frame. Every access holds the list's own
// lock.
#pragma once

#include "foundation/Singleton.h"
#include "platform/CodePage.h"

#include <array>
#include <cstdint>
#include <mutex>

struct ScreenMessage {
    WString text; // newlines already replaced by blanks
    int32_t x = 0;
    int32_t y = 0;
    uint32_t colour = 0xFFFFFFFF; // ARGB
    int32_t remaining = 0; // frames still to draw
    bool repeat = false; // blink instead of ending
    int32_t counter = 0; // frames hidden in the current blink pause
    int32_t duration = 0; // frames shown per appearance
};

class TMessage : public QCC::Singleton<TMessage> {
public:
    static constexpr uint16_t kCapacity = 30;
    // Messages at or below this y are refused.
    static constexpr int32_t kScreenBottom = 768;
    // The font the messages are drawn with.
    static constexpr const char* kFont = "ArialUnicodeMS10";

    TMessage() = default;
    ~TMessage() override;

    // Adds a message (see TMessage.cpp for the rules); the stored record, or
    // null when nothing was added. The record stays valid until the next
    // call that changes the list.
    ScreenMessage* AddMessage(int32_t x, int32_t y, const WString& text, uint16_t duration, uint32_t colour,
        bool moveUp, bool repeat);
    // Draws every message in use and ages the list; nothing when it is empty.
    void drawMessages();
    // Forgets every message (a level switch).
    void clear();

    uint16_t getCount() const;
    // A copy of the message in use at `index`; an empty record outside.
    ScreenMessage getMessage(uint16_t index) const;

private:
    ScreenMessage* addLocked(int32_t x, int32_t y, const WString& text, uint16_t duration, uint32_t colour,
        bool moveUp, bool repeat);

    std::array<ScreenMessage, kCapacity> m_messages;
    uint16_t m_count = 0;
    mutable std::recursive_mutex m_lock;
};
