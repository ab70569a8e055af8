/*
 * Registers GUI fonts as resources of this manager and fills them from scripts found in the
 * virtual file system. loadScripts lists the files with an extension and passes each file's bytes
 * to parseScript as a string view. parseScript walks the content lines in two states: a line
 * outside a block makes a font through create, and each line inside a block goes to
 * parseFontAttrib until "}". create refuses any name that findByName already knows, so the first
 * definition of a font is kept.
 */
#include "gui_elements/fonts/FontManager.h"

#include "foundation/log/Log.h"
#include "foundation/text/StringUtils.h"
#include "foundation/text/ValueConversions.h"
#include "foundation/vfs/VFSManager.h"
#include "gui_elements/ScriptLineReader.h"

#include <vector>

namespace gui_elements {

FontManager::FontManager() = default;

FontManager::~FontManager()
{
    // The fonts release their pages through the texture container while
    // the manager's own maps still hold them.
    clear();
}

uint32_t FontManager::loadScripts(const std::string& extension)
{
    VFS::VFSManager* vfs = VFS::VFSManager::getInstance();
    if (vfs == nullptr) {
        return 0;
    }
    std::vector<SharedPtr<VFS::File>> files;
    vfs->findFilesByExtension(files, extension);
    uint32_t read = 0;
    for (const SharedPtr<VFS::File>& file : files) {
        const uint32_t size = file->getSize();
        const uint8_t* data = file->getData(0, 0);
        // A null pointer with size 0 is an empty file and is parsed as an empty view. A null
        // pointer with bytes counts as unreadable and is not included in the returned count.
        if (data == nullptr && size != 0) {
            logWarning("font script %s cannot be read", file->getPath().c_str());
            continue;
        }
        parseScript(std::string_view(reinterpret_cast<const char*>(data), size), file->getPath());
        // The view points into the file's buffer, so the data is released only after parseScript
        // has finished with it.
        file->releaseData();
        ++read;
    }
    return read;
}

void FontManager::parseScript(std::string_view data, const std::string& sourceName)
{
    ScriptLineReader reader(data, sourceName);
    std::string line;
    // Non-null exactly while reading inside a block; it is the font that the attribute lines apply
    // to.
    Font* font = nullptr;
    while (reader.readContentLine(line)) {
        if (font != nullptr) {
            if (line == "}") {
                font = nullptr;
            } else {
                parseFontAttrib(line, *font, reader);
            }
            continue;
        }
        if (line == "}" || line == "{") {
            // A brace where a font name belongs would become a font named so.
            logWarning(
                "font script %s: \"%s\" without a font; skipped", reader.where().c_str(), line.c_str());
            continue;
        }
        SharedPtr<Font> created = create(line);
        if (!created) {
            // Reading on would take the duplicate's attributes for font names.
            logWarning("font script %s: font \"%s\" exists already; its block is skipped",
                reader.where().c_str(), line.c_str());
            if (reader.skipPast('{')) {
                reader.skipPastLine("}");
            }
            continue;
        }
        if (!reader.skipPast('{')) {
            logWarning("font script %s: no \"{\" follows font \"%s\"; it keeps the defaults",
                reader.where().c_str(), line.c_str());
            // Parsing of this script stops here, and the font just made stays registered with its
            // default values.
            break;
        }
        font = created.get();
    }
    // Reaching the end of input while still inside a block means the closing "}" is missing; the
    // font keeps the attributes read so far.
    if (font != nullptr) {
        logWarning("font script %s: the block of font \"%s\" is not closed by \"}\"", sourceName.c_str(),
            font->getName().c_str());
    }
}

SharedPtr<Font> FontManager::create(const std::string& name)
{
    if (findByName(name)) {
        return SharedPtr<Font>();
    }
    SharedPtr<Font> font(new Font(name));
    // A registration that returns 0 has failed; the new font goes with its local handle and the
    // caller gets an empty handle, as for a duplicate.
    if (addResource(font, name) == 0) {
        return SharedPtr<Font>();
    }
    return font;
}

Font* FontManager::getFont(const std::string& name) const
{
    SharedPtr<Resource> found = findByName(name);
    // The cast relies on this manager's resources being fonts, which is how create registers them.
    return found ? static_cast<Font*>(found.get()) : nullptr;
}

void FontManager::parseFontAttrib(const std::string& line, Font& font, const ScriptLineReader& reader)
{
    // Splits on blanks, tabs and newlines: "Size  12" gives the key "size" and the value "12";
    // tokens after the second are ignored.
    const std::vector<std::string> tokens = split(line, "\t\n ");
    // Only the key is lower-cased; the value is passed as written, so face names keep their case.
    const std::string key = toLower(tokens.front());
    if (tokens.size() < 2) {
        logWarning("font script %s: \"%s\" of font \"%s\" has no value; ignored", reader.where().c_str(),
            key.c_str(), font.getName().c_str());
        return;
    }
    const std::string& value = tokens[1];
    if (key == "name") {
        font.setFaceName(value);
    } else if (key == "size") {
        if (!font.setSize(stringToInt(value))) {
            // setSize returns false when it cuts the size, and the warning then prints the size
            // the font actually took.
            logWarning("font script %s: size %s of font \"%s\" is cut to %d points", reader.where().c_str(),
                value.c_str(), font.getName().c_str(), font.getSize());
        }
    } else if (key == "texturesize") {
        if (!font.setTextureSize(stringToInt(value))) {
            logWarning("font script %s: texture size %s of font \"%s\" is kept at %d", reader.where().c_str(),
                value.c_str(), font.getName().c_str(), font.getTextureSize());
        }
    } else if (key == "weight") {
        font.setWeight(stringToInt(value));
    } else if (key == "italic") {
        font.setItalic(stringToBool(value));
    } else if (key == "underline") {
        font.setUnderline(stringToBool(value));
    } else if (key == "stikeout") {
        font.setStrikeout(stringToBool(value));
    } else if (key == "filtered") {
        font.setFiltered(stringToBool(value));
    } else {
        logWarning("font script %s: unknown key \"%s\" of font \"%s\"; ignored", reader.where().c_str(),
            key.c_str(), font.getName().c_str());
    }
}

} // namespace gui_elements
