/*
 * Each set holds an owner serial from construction to destruction; its closures check it.
 */
#include "foundation/script/ScriptFunctions.h"

namespace ScriptMgr {

ScriptFunctionSet::ScriptFunctionSet()
    : m_serial(detail::acquireOwnerSerial())
{
}

ScriptFunctionSet::~ScriptFunctionSet()
{
    detail::releaseOwnerSerial(m_serial);
}

} // namespace ScriptMgr
