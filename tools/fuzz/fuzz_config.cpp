// libFuzzer target for configuration text and the token lexer: the input is
// read token by token, then as a configuration file into the catalogue's
// console variables; what is then saved must read back to itself at the
// next start.
#include "FuzzReach.h"
#include "foundation/cvars/CVar.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/lexer/idLexer.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string savedText()
{
    const char* text = nullptr;
    int32_t length = 0;
    saveCVars(0xFFFFFFFF, &text, &length);
    return text != nullptr ? std::string(text, static_cast<size_t>(length)) : std::string();
}

void load(const char* text, size_t length)
{
    idLexer lexer(text, static_cast<int32_t>(length), "fuzz");
    loadCVars(lexer);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20) || cvarCatalogue().empty()) {
        return 0;
    }
    const char* text = reinterpret_cast<const char*>(data);
    {
        idLexer lexer(text, static_cast<int32_t>(size), "fuzz");
        LexToken token;
        for (int i = 0; i < 100000 && lexer.ReadToken(&token) != 0; ++i) { }
    }
    const std::string before = savedText();
    load(text, size);
    const std::string saved = savedText();
    if (saved != before) {
        fuzz::reached();
    }
    // Read into variables at their defaults, as the next start reads it.
    for (const CVarDefinition& row : cvarCatalogue()) {
        if (CVar* variable = findCVar(row.name)) {
            variable->setFromString(row.defaultText);
        }
    }
    load(saved.data(), saved.size());
    if (savedText() != saved) {
        std::abort(); // a saved configuration that does not read back to itself
    }
    return 0;
}
