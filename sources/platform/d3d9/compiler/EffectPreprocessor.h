// The effect language's preprocessor: comments, macros, conditions and
// includes, with the origin of every output line.
#pragma once

#include "platform/d3d9/compiler/EffectCompilerCommon.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace d3dxfx::detail {

class Preprocessor {
public:
    Preprocessor(ID3DXInclude* include, Errors& errors)
        : m_include(include)
        , m_errors(errors)
    {
    }

    void define(const std::string& name, const std::string& value) { m_macros[name] = value; }

    void run(const std::string& text, int32_t file, LPCVOID parentData, int depth);

    std::string output;
    std::vector<Origin> lines; // one per output line

private:
    struct Condition {
        bool active; // the current branch is taken
        bool taken; // some branch was taken
        bool elseSeen;
        bool parentActive;
        Origin origin;
    };

    void emit(const std::string& line, const Origin& origin)
    {
        output += line;
        output += '\n';
        lines.push_back(origin);
    }
    bool active() const { return m_conditions.empty() || m_conditions.back().active; }
    void directive(const std::string& line, const Origin& origin, LPCVOID parentData, int depth);
    void include(const std::string& argument, const Origin& origin, LPCVOID parentData, int depth);
    std::string expand(const std::string& text, std::set<std::string>& expanding, int depth);
    bool evaluate(const std::string& expression, const Origin& origin);

    ID3DXInclude* m_include;
    Errors& m_errors;
    std::map<std::string, std::string> m_macros;
    std::vector<Condition> m_conditions;
    bool m_tooLarge = false;
    int m_includes = 0;
};

} // namespace d3dxfx::detail
