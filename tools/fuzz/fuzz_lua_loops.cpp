// libFuzzer target for the rewriter of `break N` and `continue N`: the
// input is a chunk; a rewritten chunk must keep every line where it was.
#include "FuzzReach.h"
#include "platform/lua/LoopRewriter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    const LuaPlus::LoopRewriteResult result = LuaPlus::rewriteLoopStatements(source);
    if (result.kind == LuaPlus::LoopRewrite::Rewritten) {
        fuzz::reached();
    }
    if (result.kind == LuaPlus::LoopRewrite::Rewritten
        && std::count(result.output.begin(), result.output.end(), '\n')
            != std::count(source.begin(), source.end(), '\n')) {
        std::abort(); // error messages would point at the wrong lines
    }
    return 0;
}
