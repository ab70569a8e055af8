// The Lua classes of the model's objects. The script binding stands above
// the model, so the model makes its objects' classes through the makers the
// registration catalogue names; without a maker an object has no script
// object (its manager answers nil). Main thread only.
#pragma once

#include "foundation/script/ScriptClass.h"

#include <memory>

class SLArmy;
class SLCity;
class SLPerson;
class SLPersonManager;
class SLPlayer;

template <class T> using SLScriptClassMaker = std::unique_ptr<ScriptMgr::ScriptClass<T>> (*)();

struct SLScriptClasses {
    SLScriptClassMaker<SLPerson> person = nullptr;
    SLScriptClassMaker<SLPersonManager> personManager = nullptr;
    SLScriptClassMaker<SLPlayer> player = nullptr;
    SLScriptClassMaker<SLArmy> army = nullptr;
    SLScriptClassMaker<SLCity> city = nullptr;
    SLScriptClassMaker<SLCity> cityFactors = nullptr;

    static SLScriptClasses& makers()
    {
        static SLScriptClasses makers;
        return makers;
    }

    // The class the maker makes; null without a maker.
    template <class T> static std::unique_ptr<ScriptMgr::ScriptClass<T>> make(SLScriptClassMaker<T> maker)
    {
        return maker != nullptr ? maker() : nullptr;
    }
};
