// libFuzzer target for attribute-tree XML: the input is parsed as text and
// read as a file (plain or gzip, its includes among the scratch files); a
// tree that loads is written back compressed and read again.
#include "FuzzReach.h"
#include "FuzzSupport.h"

#include "foundation/attr/AttributeXml.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Attr::parseAttributeXml(text.c_str());
    const Attr::AttributeHandle tree = Attr::loadFromXmlFile(fuzz::writeScratchFile("input.xml", data, size));
    if (tree) {
        fuzz::reached();
        const std::string saved = fuzz::scratchFolder() + "/saved.xml";
        if (Attr::saveToXmlFile(saved, tree, true, false)) {
            Attr::loadFromXmlFile(saved);
        }
    }
    return 0;
}
