// Global script functions bound to a native object (the managers' "sl_"
// functions and the like): same argument kinds, checks and results as the
// methods of script classes, with the arguments from position 1.
//
// A set owns its functions' lives: once it is destroyed the globals it
// defined stay, but calling them raises a script error instead of reaching
// the object. Main thread only; the script manager must exist while
// functions are registered.
#pragma once

#include "foundation/script/ScriptDispatch.h"

#include <string>
#include <vector>

namespace ScriptMgr {

class ScriptFunctionSet {
public:
    ScriptFunctionSet();
    ~ScriptFunctionSet();
    ScriptFunctionSet(const ScriptFunctionSet&) = delete;
    ScriptFunctionSet& operator=(const ScriptFunctionSet&) = delete;

    // Defines the global `name` to call `member` on `target`. Registering
    // a name again defines the global again.
    template <class C, class R, class... A>
    void registerFunction(const std::string& name, C* target, R (C::*member)(A...))
    {
        detail::FunctionBinding<C, R, A...> binding { { m_serial, nullptr, nullptr }, target, member };
        m_names.push_back(name);
        detail::defineBoundGlobal(name, &detail::dispatchFunction<C, R, A...>, &binding, sizeof(binding));
    }

    const std::vector<std::string>& getNames() const { return m_names; }

private:
    uint32_t m_serial;
    std::vector<std::string> m_names;
};

} // namespace ScriptMgr
