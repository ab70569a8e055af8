// The strategic trees file: read into the tree container, scaled, written
// back, and refused when its count runs past its bytes.
#include "StrategicLevel/level/CStrategicLevel.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/files/WritableLayer.h"
#include "foundation/log/Log.h"
#include "scenery/trees/CTacticTree.h"
#include "scenery/trees/CTreeContainer.h"
#include "scenery/trees/CTreeManager.h"

#include "support/SavedCVar.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// The only tree type the manager knows: its GameId of 1 is the same number treesFile writes as
// every record's uint16 type.
constexpr const char* kTypes = R"(<?xml version="1.0" ?><root><object name="TreesTypes">
<object name="Oak"><integer name="type" value="0"/><integer name="GameId" value="1"/></object>
</object></root>)";

// Copies the bytes in host order, so the file these tests build and compare follows the machine's
// own integer and float layout.
void appendBytes(std::vector<uint8_t>& out, const void* bytes, size_t count)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    out.insert(out.end(), p, p + count);
}

// State 3: standing and visible, as a tree read in is written out again.
std::vector<uint8_t> treesFile(uint32_t count, int records)
{
    // Layout: a uint32 count, then 20 bytes per record (1 version + 2 type + 12 position + 4 yaw +
    // 1 state). The count is written as given and need not match the records, so treesFile(3, 3)
    // is 4 + 3 × 20 = 64 bytes.
    std::vector<uint8_t> out;
    appendBytes(out, &count, sizeof count);
    for (int i = 0; i < records; ++i) {
        const uint8_t version = 6;
        const uint16_t type = 1;
        // Record i stands at x = 100 × (i + 1), so the first tree read back sits at x = 100.
        const float xyz[3] = { 100.0f * static_cast<float>(i + 1), 10.0f, -200.0f };
        const float yaw = 0.5f;
        const uint8_t state = 3;
        appendBytes(out, &version, 1);
        appendBytes(out, &type, 2);
        appendBytes(out, xyz, sizeof xyz);
        appendBytes(out, &yaw, 4);
        appendBytes(out, &state, 1);
    }
    return out;
}

class StrategicTrees : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.load(Attr::parseAttributeXml(kTypes), "", "");
        // Read at load time: the first case expects 0.4 as the ratio of a tree's render matrix to
        // its local matrix.
        cv_d_SlTreesScale->setFromString("0.4");
    }
    void write(const std::vector<uint8_t>& bytes)
    {
        // The temporary folder is also the current directory, so loadTrees("trees.tre") finds this
        // file by its bare name.
        std::ofstream(temp.path() / "trees.tre", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Members are built in declaration order: temp must exist before folder switches into it, and
    // scale restores the cvar that SetUp changes.
    testing_support::TempDir temp;
    testing_support::ScopedCurrentDirectory folder { temp.path() };
    testing_support::SavedCVar scale { cv_d_SlTreesScale };
    CTreeManager manager;
    CTreeContainer container { nullptr };
    CStrategicLevel level;
};

TEST_F(StrategicTrees, TheFilesTreesAreReadScaledAndWrittenBack)
{
    write(treesFile(3, 3));
    ASSERT_TRUE(level.loadTrees("trees.tre"));
    std::vector<CTacticTree*> trees;
    container.getAllTrees(trees);
    ASSERT_EQ(trees.size(), 3u);
    EXPECT_FLOAT_EQ(trees[0]->getPosition().x, 100.0f);
    // Dividing the first diagonal elements isolates the applied scale, e.g. 0.4 × L / L = 0.4,
    // whatever the local matrix holds.
    EXPECT_NEAR(trees[0]->getRenderMatrix().m[0][0] / trees[0]->getLocalMatrix().m[0][0], 0.4f, 1e-4f);

    ASSERT_TRUE(level.saveTrees("again.tre"));
    // The save goes through the writable layer, so the read asks it for the real path of the same
    // name.
    std::ifstream again(WritableLayer::pathFor("again.tre"), std::ios::binary);
    const std::vector<uint8_t> bytes(
        (std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    // The round trip must be byte for byte, version 6 and state 3 included.
    EXPECT_EQ(bytes, treesFile(3, 3));
}

TEST_F(StrategicTrees, ACountPastTheBytesIsRefusedWithoutATree)
{
    // A count one past three records, a huge count with one record, and two bytes that cannot hold
    // the four-byte count.
    const std::vector<std::vector<uint8_t>> damaged
        = { treesFile(4, 3), treesFile(0x7FFFFFFF, 1), std::vector<uint8_t> { 1, 0 } };
    for (const std::vector<uint8_t>& bytes : damaged) {
        write(bytes);
        // A fresh capture for each case, so each refusal must name the file in the log itself.
        QCC::LogCapture log;
        EXPECT_FALSE(level.loadTrees("trees.tre"));
        EXPECT_TRUE(log.contains("trees.tre"));
        // Trees from records read before the shortfall must not stay behind either.
        EXPECT_EQ(container.treeCount(), 0u);
    }
    EXPECT_FALSE(level.loadTrees("missing.tre"));
}

} // namespace
