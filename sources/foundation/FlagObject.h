// QCC::FlagObject: a word of flag bits behind one virtual setter, mixed into
// objects whose state is mostly a handful of switches (GUI elements, the
// application). Derived classes override setFlag to react to changes;
// QCC::FlagObjectCB calls a member function of its owner on every change.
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

// A flag word whose changes call a member function of the owner (the class
// deriving from it) with the mask and value given to setFlag. The call comes
// only when the word really changed, and after the change; the callback may
// set flags again.
template <class Owner, class T> class FlagObjectCB : public FlagObject<T> {
public:
    using Callback = void (Owner::*)(T mask, bool on);

    void setFlag(T mask, bool on) override
    {
        const T before = this->m_flags;
        FlagObject<T>::setFlag(mask, on);
        if (this->m_flags != before && m_callback != nullptr) {
            (static_cast<Owner*>(this)->*m_callback)(mask, on);
        }
    }

protected:
    explicit FlagObjectCB(Callback callback)
        : m_callback(callback)
    {
    }

private:
    Callback m_callback;
};

} // namespace QCC
