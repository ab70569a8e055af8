#include "foundation/FlagObject.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

class Watched : public QCC::FlagObjectCB<Watched, unsigned> {
public:
    Watched()
        : FlagObjectCB(&Watched::changed)
    {
    }

    void changed(unsigned mask, bool on)
    {
        calls.emplace_back(mask, on);
        // A change may answer with another one.
        if (mask == 0x1 && on) {
            setFlag(0x2, false);
        }
    }

    std::vector<std::pair<unsigned, bool>> calls;
};

TEST(FlagObjectCB, TellsItsOwnerOfRealChangesOnly)
{
    Watched watched;
    watched.setFlag(0x6, true);
    watched.setFlag(0x2, true); // already set: no call
    watched.setFlag(0x8, false); // already clear: no call
    watched.setFlag(0x1, true); // the owner clears 0x2 in turn
    EXPECT_EQ(watched.getFlags(), 0x5u);
    const std::vector<std::pair<unsigned, bool>> expected = { { 0x6, true }, { 0x1, true }, { 0x2, false } };
    EXPECT_EQ(watched.calls, expected);
}

} // namespace
