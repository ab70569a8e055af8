// CMouseCursorFactory: the cursors by name. So far it keeps which cursor is
// current and where the mouse is; the cursor pictures and their animation
// come with the cursors' own work.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/math/Vector3.h"

#include <cstdint>
#include <string>

class CMouseCursorFactory : public QCC::Singleton<CMouseCursorFactory> {
public:
    CMouseCursorFactory() = default;

    // Makes the cursor of that name current ("default": the ordinary one,
    // "": none).
    void SetCursor(const std::string& name) { m_current = name; }
    const std::string& getCurrentCursor() const { return m_current; }
    // The current cursor's animation at the frame count.
    void update(int32_t frame) { m_frame = frame; }
    void setMousePosition(const Vector3& position) { m_mousePosition = position; }
    const Vector3& getMousePosition() const { return m_mousePosition; }

private:
    std::string m_current;
    int32_t m_frame = 0;
    Vector3 m_mousePosition;
};
