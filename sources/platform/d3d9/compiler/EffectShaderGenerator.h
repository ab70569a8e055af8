// GLSL generation: one GLSL 330 text per shader with its constant table.
#pragma once

#include "platform/d3d9/compiler/EffectParser.h"

#include <string>
#include <vector>

namespace d3dxfx::detail {

// Fills the shader's text, constants and uses from its body and the glsl
// blocks it reaches; false, with the errors reported, when it cannot.
bool generateShader(Shader& shader, Program& program, const std::vector<Block>& common, int32_t bodyLine,
    const std::vector<Origin>& origins, const std::string& macroLines, Errors& errors);

} // namespace d3dxfx::detail
