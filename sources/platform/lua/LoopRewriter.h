// Our scripts' two loop statements the interpreter lacks: `break N` leaves N
// enclosing loops, `continue N` starts the next pass of the N-th enclosing
// loop (N from 1 to 100; plain `continue` is `continue 1`, plain `break` is
// the interpreter's own). Before a chunk is loaded they are rewritten into
// goto statements and labels, without adding or removing a line, so every
// error message still points at the script's own line.
#pragma once

#include <string>
#include <string_view>

namespace LuaPlus {

enum class LoopRewrite {
    Unchanged, // nothing to rewrite: load the source as it is
    Rewritten, // `output` holds the text to load
    Error, // misuse of the statements: `errorLine` and `errorMessage` say where and why
};

struct LoopRewriteResult {
    LoopRewrite kind = LoopRewrite::Unchanged;
    std::string output;
    int errorLine = 0;
    std::string errorMessage;
};

// Rewrites the loop statements of one chunk. Sources the rewriter cannot
// follow (unbalanced blocks, unterminated strings) are left Unchanged so the
// interpreter reports their real syntax error.
LoopRewriteResult rewriteLoopStatements(std::string_view source);

} // namespace LuaPlus
