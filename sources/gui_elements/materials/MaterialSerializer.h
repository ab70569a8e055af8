// MaterialSerializer: reads ".mat" material scripts.
//
// A script is 8-bit text read line by line (at most 511 characters a line,
// trimmed; "//" starts a comment line). Sections nest: material, technique,
// pass, texture unit and the ignored texture source; each section keyword
// stands on its own line followed by a line "{", and a line "}" closes the
// innermost section. Other lines are a keyword and its value. Unknown
// keywords and bad values are logged with the file and line and skipped.
// A section keyword without its "{" is a parse error: it is logged and the
// section is taken as opened, so the rest of the file still loads; a
// section left open at the end is a parse error too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace gui_elements {

class Material;
class Pass;
class Technique;
class TextureUnit;

// Where the parser stands: the open sections and the objects they opened.
struct MaterialScriptContext {
    enum Section : int32_t {
        Top = 0,
        MaterialSection,
        TechniqueSection,
        PassSection,
        UnitSection,
        SourceSection
    };

    Section section = Top;
    Material* material = nullptr;
    Technique* technique = nullptr;
    Pass* pass = nullptr;
    TextureUnit* unit = nullptr;
    int32_t techniqueIndex = 0;
    int32_t passIndex = 0;
    int32_t unitIndex = 0;
    std::string fileName;
    int line = 0;

    // One warning naming the file and line.
    void warn(const char* format, ...) const __attribute__((format(printf, 2, 3)));
};

class MaterialSerializer {
public:
    // Parses one script; false when it had a parse error (logged).
    bool parseScript(const void* data, size_t size, const std::string& fileName);

private:
    // Returns whether the line opened a section.
    bool parseLine(const std::string& line, MaterialScriptContext& context);
    void closeSection(MaterialScriptContext& context);
};

} // namespace gui_elements
