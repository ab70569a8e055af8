// libFuzzer target for the three text-table loaders: every input is written
// to a file and read as a one-line table, as long texts and as argument
// strings; then a few look-ups and a spec format run over what was read.
#include "FuzzReach.h"
#include "FuzzSupport.h"

#include "gamegui/texts/ArgStringTable.h"
#include "gamegui/texts/CStringTable.h"
#include "gamegui/texts/LongTextTable.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::writeScratchFile("table.txt", data, size);

    CStringTable table(path.c_str());
    if (!table.getTexts().empty()) {
        fuzz::reached();
    }
    for (const auto& [key, text] : table.getTexts()) {
        (void)table.getText(key);
        (void)table.getTextW(text);
    }
    g_specStringTable.load(path.c_str());
    if (!g_specStringTable.getTexts().empty()) {
        (void)CStringTable::formatSpecString(
            g_specStringTable.getTexts().begin()->first, u"%arg2%", u"b", u"c");
    }
    LongTextTable texts(path);
    (void)texts.getTitle("K");
    (void)texts.getText("K");
    ArgStringTable arguments(path);
    (void)arguments.findRecord("k");
    return 0;
}
