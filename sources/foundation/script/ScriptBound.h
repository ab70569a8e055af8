// ScriptBound: the base of every model class handed to Lua (ScriptClass.h
// has the rules). Light on purpose: widely used classes derive from it.
#pragma once

namespace ScriptMgr {

// Its destruction makes the object's tables stale.
class ScriptBound {
protected:
    ScriptBound() = default;
    ScriptBound(const ScriptBound&) = default;
    ScriptBound& operator=(const ScriptBound&) = default;
    ~ScriptBound();
};

// The object is gone before its destruction (or will be in a moment): every
// object table built for it stops working, and a new object at the address
// gets tables of its own. The destructor of ScriptBound calls it.
void forgetScriptObject(const ScriptBound* object);

} // namespace ScriptMgr
