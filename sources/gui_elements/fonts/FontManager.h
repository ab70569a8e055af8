// The registry of GUI fonts and the reader of their ".font" scripts.
//
// A script names fonts one after the other:
//
//     Verdana10
//     {
//         name        Verdana
//         size        10
//         weight      700
//         texturesize 256
//     }
//
// Outside a block a line is the name of a new font, and reading goes on
// just after the next "{"; inside, "}" ends the font and every other line
// is a key and a value ("name", "size", "texturesize", "weight", "italic",
// "underline", "stikeout" as the format spells it, "filtered"). Lines are
// read as every toolkit script (ScriptLineReader). Names compare without
// regard to case. Bad lines are logged with file and line and skipped: a
// font named twice keeps its first definition, an unknown key or a key
// without value is ignored, sizes out of bounds are cut.
//
// Made by the toolkit's start-up, which calls loadScripts(".font") before
// the overlay scripts; the fonts live until the manager goes. Main thread only.
#pragma once

#include "foundation/SharedPtr.h"
#include "foundation/Singleton.h"
#include "foundation/resources/Resource.h"
#include "gui_elements/fonts/Font.h"

#include <string>
#include <string_view>

namespace gui_elements {

class ScriptLineReader;

class FontManager : public ResourceMgr, public QCC::Singleton<FontManager> {
public:
    FontManager();
    ~FontManager() override;

    // Parses every file of the virtual file system with that extension
    // (".font"), in the order it lists them. Returns the number of files read.
    uint32_t loadScripts(const std::string& extension);
    // Parses one script's text; `sourceName` names it in log lines.
    void parseScript(std::string_view data, const std::string& sourceName = "(font script)");
    // A new font with the defaults, registered; an empty handle when a font
    // of that name (in any case) exists already.
    SharedPtr<Font> create(const std::string& name);
    // The font of that name, or null. The manager owns it.
    Font* getFont(const std::string& name) const;
    // Applies one "key value" line of a font block.
    void parseFontAttrib(const std::string& line, Font& font, const ScriptLineReader& reader);
};

} // namespace gui_elements
