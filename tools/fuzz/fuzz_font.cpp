// libFuzzer target for the ".font" script reader: every input is parsed as
// a script; every font it made is then read back and measures a Latin and
// Cyrillic text on a device of the null back end, so that whatever sizes
// and faces a script gives are drawn into glyph pages.
#include "FuzzEngine.h"
#include "FuzzReach.h"

#include "gui_elements/fonts/FontManager.h"

#include <cstdint>
#include <string_view>

// fontconfig keeps its configuration until the process ends.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEngine::get();
    gui_elements::FontManager fonts;
    fonts.parseScript(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.font");
    int64_t sum = 0;
    for (int32_t id = 1; id < fonts.getNextId(); ++id) {
        SharedPtr<Resource> resource = fonts.findById(id);
        gui_elements::Font* font = fonts.getFont(resource ? resource->getName() : std::string());
        if (font == nullptr) {
            continue;
        }
        fuzz::reached();
        int32_t width = 0;
        int32_t height = 0;
        font->measureText(u"Ag\t\x0416\xFFFF", width, height);
        sum += int64_t { width } + height + font->getWeight()
            + static_cast<int64_t>(font->getFaceName().size());
    }
    return sum == INT64_MIN ? 1 : 0;
}
