// Script classes: how model objects of the game are handed to Lua.
//
// A script class describes, once per bound model class, the methods a script
// may call on an object. Every method is a global function named prefix +
// method name (prefix "class" + id + "_", the id counting script class
// constructions in the process from 0), and an object reaches Lua as its
// object table: a new table with "_ptr" (the object's address as light user
// data) and one field per method holding that global's current value. A null
// object reaches Lua as nil.
//
// Safety rules of our binding (scripts never get to misuse a pointer):
// - Every object table is tagged, out of the scripts' reach, with its object,
//   its model class, the script class that built it and the life of its
//   object; the tag, not "_ptr", says what a table stands for, so a script
//   that rewrites "_ptr" redirects nothing. A method refuses, with "bad
//   argument" for the object, anything but a live object table of its own
//   model class: a plain or forged table (a copy too), one of another class,
//   one built by a deleted script class, or one whose object was forgotten.
// - Only objects whose class derives from ScriptBound can be handed to Lua
//   (the compiler refuses anything else): its destructor forgets the object,
//   so the tables of a deleted person, city or army give a script error
//   instead of reaching freed memory, and a new object at the same address
//   gets tables of its own.
// - A method whose script class was deleted raises a script error instead of
//   running; deleting a script class never touches the interpreter, so it
//   may outlive the script manager.
// Main thread only. The script manager must exist while methods are
// registered and object tables built.
#pragma once

#include "foundation/script/ScriptBound.h"
#include "foundation/script/ScriptDispatch.h"
#include "platform/lua/LuaObject.h"

#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

namespace ScriptMgr {

// The object of an object table (the pointer its "_ptr" was made with).
// Null, with no message, for nil or a plain table without "_ptr"; null with
// a log line for anything else that is not a live object table of our
// making (see above). Does not check the class: use
// ScriptClass<T>::getObject where the class matters.
void* getObjectPtr(const LuaPlus::LuaObject& table);

class ScriptClassBase {
public:
    ScriptClassBase();
    virtual ~ScriptClassBase();
    ScriptClassBase(const ScriptClassBase&) = delete;
    ScriptClassBase& operator=(const ScriptClassBase&) = delete;

    int getId() const { return m_id; }
    const std::string& getPrefix() const { return m_prefix; }
    // prefix + method name.
    std::string getGlobalName(const std::string& methodName) const { return m_prefix + methodName; }
    const std::vector<std::string>& getMethodNames() const { return m_methodNames; }
    const std::vector<std::string>& getGlobalNames() const { return m_globalNames; }

    // Registers a method of `owner`: appends the name to its lists and
    // defines the global prefix + name as a closure that checks the
    // arguments and calls `member` on `target` (moved by thisAdjustment
    // bytes; 0 everywhere in the game). The member's first parameter is the
    // object table. Registering a name twice defines the global again.
    template <class C, class R, class Self, class... A>
    static void registerMethod(const std::string& name, ScriptClassBase* owner, C* target,
        R (C::*member)(Self, A...), int thisAdjustment = 0)
    {
        static_assert(std::is_same_v<std::remove_cvref_t<Self>, LuaPlus::LuaObject>,
            "a method takes the object table first");
        if (!owner) {
            return;
        }
        detail::MethodBinding<C, R, Self, A...> binding {
            { owner->m_serial, owner->m_typeKey, nullptr },
            adjust(target, thisAdjustment),
            member,
        };
        owner->addMethod(name, &detail::dispatchMethod<C, R, Self, A...>, &binding, sizeof(binding));
    }

    // The object table of an object (a new table on every call), or nil for
    // a null object.
    template <class T> static LuaPlus::LuaObject createScriptObject(T* object, ScriptClassBase* scriptClass)
    {
        static_assert(std::is_base_of_v<ScriptBound, T>,
            "an object handed to Lua derives from ScriptBound, so its tables die with it");
        return createTable(object, scriptClass, object);
    }

protected:
    // typeKey identifies the bound model class; a script class made without
    // one only accepts the object tables it built itself.
    explicit ScriptClassBase(const void* typeKey);
    // For classes that take their methods away when they go: every global
    // name of the class becomes nil, when the script manager still exists
    // (nothing otherwise: the state may be closed already).
    void removeMethodGlobals();

private:
    template <class C> static C* adjust(C* target, int thisAdjustment)
    {
        if (thisAdjustment == 0) {
            return target;
        }
        return reinterpret_cast<C*>(reinterpret_cast<char*>(target) + thisAdjustment);
    }

    void addMethod(const std::string& name, lua_CFunction dispatcher, const void* binding, size_t size);
    // `life` is what the object's ScriptBound part forgets on destruction.
    static LuaPlus::LuaObject createTable(
        void* object, ScriptClassBase* scriptClass, const ScriptBound* life);

    int m_id;
    std::string m_prefix;
    std::vector<std::string> m_methodNames;
    std::vector<std::string> m_globalNames;
    const void* m_typeKey;
    uint32_t m_serial;
};

namespace detail {
// The object of a live object table whose model class has this key.
void* objectOfType(const LuaPlus::LuaObject& table, const void* typeKey);
// The same for a table of any of these classes (their objects stored as one type).
void* objectOfTypes(const LuaPlus::LuaObject& table, std::initializer_list<const void*> typeKeys);
} // namespace detail

// One key per model class.
template <class T> const void* scriptTypeKey()
{
    static const char key = 0;
    return &key;
}

template <class T> class ScriptClass : public ScriptClassBase {
    static_assert(std::is_base_of_v<ScriptBound, T>,
        "a script class binds a model class deriving from ScriptBound, so its tables die with its objects");

public:
    ScriptClass()
        : ScriptClassBase(scriptTypeKey<T>())
    {
    }

    using ScriptClassBase::createScriptObject;
    using ScriptClassBase::registerMethod;

    // Registers a method of this class, called on `callee`.
    template <class C, class R, class Self, class... A>
    void registerMethod(const std::string& name, C* callee, R (C::*member)(Self, A...))
    {
        ScriptClassBase::registerMethod(name, this, callee, member, 0);
    }

    LuaPlus::LuaObject createScriptObject(T* object) { return createScriptObject(object, this); }

    // The object of a live object table of class T; null for nil, with a
    // log line for anything else.
    static T* getObject(const LuaPlus::LuaObject& table)
    {
        return static_cast<T*>(detail::objectOfType(table, scriptTypeKey<T>()));
    }
};

} // namespace ScriptMgr
