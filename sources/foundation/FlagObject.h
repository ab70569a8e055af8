// QCC::FlagObject: a word of flag bits behind one virtual setter, mixed into
// objects whose state is mostly a handful of switches (GUI elements, the
// application). Derived classes override setFlag to react to changes.
#pragma once

namespace QCC {

template <class T> class FlagObject {
public:
    virtual ~FlagObject() = default;

    // Sets the mask's bits when `on`, clears them otherwise.
    virtual void setFlag(T mask, bool on)
    {
        if (on) {
            m_flags = static_cast<T>(m_flags | mask);
        } else {
            m_flags = static_cast<T>(m_flags & ~mask);
        }
    }

    // True when any bit of the mask is set.
    bool testFlag(T mask) const { return (m_flags & mask) != 0; }
    T getFlags() const { return m_flags; }

protected:
    explicit FlagObject(T initial = 0)
        : m_flags(initial)
    {
    }

    T m_flags;
};

} // namespace QCC
