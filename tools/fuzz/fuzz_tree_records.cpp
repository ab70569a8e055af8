// libFuzzer target for the trees of a map. The first byte chooses what the
// rest is: 0 map data (a 32-bit count, then one tree record after another,
// as the tactical map stores them), 1 the "TreesTypes" node of the game
// parameters as attribute XML, 2 a bird-point file. Records go into a
// container over a catalogue of three types (ids 1 to 3), which then steps,
// saves and knocks its trees down; nothing may crash, overrun or leave a
// tree at a position that is no number. The seeds come from make_seeds.py.
#include "FuzzReach.h"
#include "foundation/attr/AttributeXml.h"
#include "foundation/files/MapDataReader.h"
#include "scenery/trees/CTacticTree.h"
#include "scenery/trees/CTreeContainer.h"
#include "scenery/trees/CTreeManager.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* kTypes = R"(<root><object name="TreesTypes">
<object name="Oak"><integer name="type" value="0"/><integer name="GameId" value="1"/></object>
<object name="Poplar"><integer name="type" value="1"/><integer name="GameId" value="2"/></object>
<object name="Tuft"><integer name="type" value="2"/><integer name="GameId" value="3"/></object>
</object></root>)";

void runRecords(const uint8_t* data, size_t size)
{
    CTreeManager manager;
    manager.load(Attr::parseAttributeXml(kTypes), "", "");
    CTreeContainer container(nullptr);
    MapDataReader reader(data, size);
    uint32_t count = 0;
    reader.readValue(count);
    for (uint32_t i = 0; i < count && reader.remaining() > 0; ++i) {
        CTacticTree* tree = container.createTree(&reader, Vector3(), 0);
        if (tree == nullptr) {
            continue;
        }
        fuzz::reached();
        const Vector3& p = tree->getPosition();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            std::abort();
        }
    }
    std::vector<CTacticTree*> trees;
    container.getAllTrees(trees);
    std::vector<uint8_t> written;
    for (CTacticTree* tree : trees) {
        tree->update(1.0f / 30.0f);
        tree->knockDown(Vector3(1.0f, 0.0f, 0.0f));
        tree->write(written);
        tree->getBirdPoint();
    }
    if (written.size() != trees.size() * CTacticTree::kRecordSize) {
        std::abort();
    }
    container.clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const uint8_t mode = data[0] % 3;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if (mode == 0) {
        runRecords(data + 1, size - 1);
    } else if (mode == 1) {
        CTreeManager manager;
        manager.load(Attr::parseAttributeXml(rest.c_str()), "", "");
        for (const auto& [id, type] : manager.getTypes()) {
            fuzz::reached();
            manager.emitLeaves(*type, Vector3());
        }
    } else {
        std::vector<Vector3> points;
        readBirdPointsText(rest.data(), rest.size(), "fuzz", points);
        if (!points.empty()) {
            fuzz::reached();
        }
    }
    return 0;
}
