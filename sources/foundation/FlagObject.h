// QCC::FlagObject: a word of flag bits with one virtual setter, the base of
// objects whose state is a set of switches; QCC::FlagObjectCB also tells its
// owner of every change.
//
// Bits are only changed through setFlag, so an owner that overrides it (or
// registers a callback) sees every change. Not thread safe.
#pragma once

namespace QCC {

template <class T> class FlagObject {
public:
    // Sets the mask's bits when `on`, clears them otherwise.
    virtual void setFlag(T mask, bool on)
    {
        if (on) {
            flags = static_cast<T>(flags | mask);
        } else {
            flags = static_cast<T>(flags & ~mask);
        }
    }

    // Whether any bit of the mask is set.
    bool isFlag(T mask) const { return (flags & mask) != 0; }
    T getFlags() const { return flags; }

    T flags = 0;

protected:
    FlagObject() = default;
    ~FlagObject() = default;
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
        const T before = this->flags;
        FlagObject<T>::setFlag(mask, on);
        if (this->flags != before && m_callback != nullptr) {
            (static_cast<Owner*>(this)->*m_callback)(mask, on);
        }
    }

protected:
    explicit FlagObjectCB(Callback callback)
        : m_callback(callback)
    {
    }
    ~FlagObjectCB() = default;

private:
    Callback m_callback;
};

} // namespace QCC
