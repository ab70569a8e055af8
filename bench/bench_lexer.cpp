// Lexer speed: tokens per second over a configuration-like text, next to a
// memcpy of the same buffer (compare the bytes-per-second columns).
#include "foundation/lexer/idLexer.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string& sampleText()
{
    // The text is built once, on the first call, and grows by three lines a round until it reaches
    // at least 1 << 20 = 1,048,576 bytes. It mixes identifiers, integers, decimals, an exponent
    // float, a quoted string, line and block comments, and punctuation.
    static const std::string text = [] {
        std::string out;
        int i = 0;
        while (out.size() < (1u << 20)) {
            out += "g_variable_" + std::to_string(i) + " " + std::to_string(i * 3) + " " + std::to_string(i)
                + ".25 1.e-3\n";
            out += "r_text \"some quoted value " + std::to_string(i) + "\" // trailing comment\n";
            out += "/* block\n comment */ { ( a , b ) ; }\n";
            ++i;
        }
        return out;
    }();
    return text;
}

void BM_LexerReadTokens(benchmark::State& state)
{
    const std::string& text = sampleText();
    // The count runs across all iterations, so the items-per-second column is the total number of
    // tokens over the total time.
    int64_t tokens = 0;
    for (auto _ : state) {
        // A new lexer is made each iteration, so every pass reads the whole text from its start;
        // the size, about 1 MiB, fits in int32_t.
        idLexer lexer(text.data(), static_cast<int32_t>(text.size()), "bench");
        LexToken token;
        while (lexer.ReadToken(&token) != 0) {
            ++tokens;
        }
        benchmark::DoNotOptimize(token.text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.SetItemsProcessed(tokens);
}
BENCHMARK(BM_LexerReadTokens);

void BM_MemcpyBaseline(benchmark::State& state)
{
    const std::string& text = sampleText();
    std::vector<char> copy(text.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), text.data(), text.size());
        // Without the clobber, the copy into a buffer that is never read could be dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_MemcpyBaseline);

} // namespace

BENCHMARK_MAIN();
