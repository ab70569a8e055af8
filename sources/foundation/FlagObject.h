// QCC::FlagObject: a word of flag bits set and cleared only through the
// virtual setFlag, so that a derived class may watch its changes.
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

} // namespace QCC
