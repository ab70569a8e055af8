// A console variable's text kept for a test's life: tests that change the
// process's variables put them back when they end.
#pragma once

#include "foundation/cvars/CVar.h"

#include <string>

namespace testing_support {

class SavedCVar {
public:
    explicit SavedCVar(CVar* variable)
        : m_variable(variable)
        , m_text(variable->toString())
    {
    }
    ~SavedCVar() { m_variable->setFromString(m_text.c_str()); }
    SavedCVar(const SavedCVar&) = delete;
    SavedCVar& operator=(const SavedCVar&) = delete;

private:
    CVar* m_variable;
    std::string m_text;
};

} // namespace testing_support
