// QCC::FlagObject: a word of flag bits set and cleared only through the
// virtual setFlag, so that a derived class may watch its changes;
// QCC::FlagObjectCB also tells its owner of every change. Not thread safe.
#pragma once

namespace QCC {

template <class Word> class FlagObject {
public:
    virtual ~FlagObject() = default;

    // Sets the mask's bits when `on`, clears them otherwise.
    virtual void setFlag(Word mask, bool on)
    {
        if (on) {
            flags |= mask;
        } else {
            flags &= static_cast<Word>(~mask);
        }
    }
    bool hasFlag(Word mask) const { return (flags & mask) == mask; }

    Word flags = 0;
};

// A flag word whose changes call a member function of the owner (the class
// deriving from it) with the mask and value given to setFlag. The call comes
// only when the word really changed, and after the change; the callback may
// set flags again.
template <class Owner, class Word> class FlagObjectCB : public FlagObject<Word> {
public:
    using Callback = void (Owner::*)(Word mask, bool on);

    void setFlag(Word mask, bool on) override
    {
        const Word before = this->flags;
        FlagObject<Word>::setFlag(mask, on);
        if (this->flags != before && m_callback != nullptr) {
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
