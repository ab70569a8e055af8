// libFuzzer target for QIP template trees, binary ("qipa") and XML: the input
// is parsed and every node of the tree is visited and printed.
#include "FuzzReach.h"
#include "foundation/qip/QIPParser.h"

#include <cstdint>
#include <cstring>

namespace {

size_t visit(const QIP::IAttribute* node, int depth)
{
    size_t bytes = std::strlen(node->name.c_str()) + std::strlen(node->getValueString());
    if (depth < 64) {
        for (int32_t i = 0; i < node->childCount(); ++i) {
            if (const QIP::IAttribute* child = node->childAt(i)) {
                bytes += visit(child, depth + 1);
            }
        }
    }
    node->findPath("a.b");
    node->indexOf("m");
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QIP::AttributePool pool;
    if (QIP::CompoundAttribute* root
        = QIP::parseAttributeTree(data, static_cast<uint32_t>(size), pool, "fuzz")) {
        fuzz::reached();
        visit(root, 0);
    }
    return 0;
}
