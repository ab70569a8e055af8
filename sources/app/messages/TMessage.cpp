/*
 * Keeps a fixed-capacity list of on-screen text messages behind a recursive mutex. AddMessage
 * locks and then calls addLocked, which refuses duplicates and may move a new message away from a
 * nearby one by calling itself again at a shifted height. drawMessages runs once per frame: it
 * draws and counts down visible messages, hides and re-shows repeating ones, and removes finished
 * ones in place.
 */
#include "app/messages/TMessage.h"

#include "app/messages/TextDrawing.h"

#include <cstdlib>

namespace {

// A message moved away from a neighbour must stay strictly inside this band.
constexpr int32_t kMoveBandTop = 0;
constexpr int32_t kMoveBandBottom = 548;
constexpr int32_t kNeighbourDistance = 10;
constexpr int32_t kMoveStep = 15;

// With both fields cleared, the next drawMessages removes the message.
void endMessage(ScreenMessage& message)
{
    message.remaining = 0;
    message.repeat = false;
}

} // namespace

TMessage::~TMessage()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_count = 0;
}

ScreenMessage* TMessage::AddMessage(
    int32_t x, int32_t y, const WString& text, uint16_t duration, uint32_t colour, bool moveUp, bool repeat)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return addLocked(x, y, text, duration, colour, moveUp, repeat);
}

ScreenMessage* TMessage::addLocked(
    int32_t x, int32_t y, const WString& text, uint16_t duration, uint32_t colour, bool moveUp, bool repeat)
{
    // A message is refused when its text is empty, the list is full, or it starts at or below the
    // screen bottom.
    if (text.empty() || m_count >= kCapacity || y >= kScreenBottom) {
        return nullptr;
    }
    WString copy = text;
    // Newlines become spaces, so the duplicate test below compares the one-line form that will be
    // drawn.
    for (char16_t& c : copy) {
        if (c == u'\n') {
            c = u' ';
        }
    }
    for (uint16_t i = 0; i < m_count; ++i) {
        ScreenMessage& shown = m_messages[i];
        if (shown.text != copy) {
            continue;
        }
        // A zero duration with the same text ends the first matching message instead of adding a
        // new one.
        if (duration == 0) {
            endMessage(shown);
            return nullptr;
        }
        if (shown.remaining != 0) {
            return nullptr;
        }
        // Hidden between blinks: it does not stop the new one.
    }
    for (uint16_t i = 0; i < m_count; ++i) {
        ScreenMessage& near = m_messages[i];
        if (std::abs(near.y - y) >= kNeighbourDistance) {
            continue;
        }
        // Within 10 pixels vertically, for example new y 100 against 95 with moveUp: the message
        // retries at 85, which is inside the band. The retry checks all neighbours again, and each
        // 15-pixel step moves toward the band edge.
        if (duration > 1) {
            const int32_t moved = moveUp ? y - kMoveStep : y + kMoveStep;
            if (moved > kMoveBandTop && moved < kMoveBandBottom) {
                return addLocked(x, moved, text, duration, colour, moveUp, repeat);
            }
        }
        // When the message cannot be moved, the neighbour is ended and the new message keeps its
        // y. The loop goes on and ends every other close neighbour as well.
        endMessage(near);
    }
    ScreenMessage& added = m_messages[m_count];
    added.text = std::move(copy);
    added.x = x;
    added.y = y;
    added.colour = colour;
    added.remaining = duration;
    added.duration = duration;
    added.counter = 0;
    // A zero-duration message is never drawn or repeated; the next draw removes it.
    added.repeat = duration != 0 && repeat;
    ++m_count;
    return &added;
}

void TMessage::drawMessages()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_count == 0) {
        return;
    }
    TextFont* font = findTextFont(kFont);
    uint16_t i = 0;
    while (i < m_count) {
        ScreenMessage& message = m_messages[i];
        if (message.remaining != 0) {
            if (font == nullptr) {
                // No font this frame: the list stays as it is.
                return;
            }
            drawText2D(*font, static_cast<float>(message.x), static_cast<float>(message.y), message.colour,
                message.text);
            --message.remaining;
        } else if (message.repeat) {
            // A repeating message stays hidden for as many frames as it showed: with duration 3 it
            // is drawn for 3 frames, hidden for 3, then drawn again.
            if (++message.counter >= message.duration) {
                message.counter = 0;
                message.remaining = message.duration;
            }
        } else {
            // Shifting keeps the order, and continue skips ++i so the message moved into slot i is
            // examined.
            for (uint16_t j = i; j + 1 < m_count; ++j) {
                m_messages[j] = std::move(m_messages[j + 1]);
            }
            --m_count;
            // Resets the vacated last slot so it holds no old text.
            m_messages[m_count] = ScreenMessage();
            continue;
        }
        ++i;
    }
}

void TMessage::clear()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (uint16_t i = 0; i < m_count; ++i) {
        m_messages[i] = ScreenMessage();
    }
    m_count = 0;
}

uint16_t TMessage::getCount() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_count;
}

ScreenMessage TMessage::getMessage(uint16_t index) const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return index < m_count ? m_messages[index] : ScreenMessage();
}
