// The owner of the particle-effect system's script classes.
//
// The classes themselves live with the particle system, which registers a
// creator for each by name (setCreator, normally from a static registration);
// CScriptClasses creates them in its fixed order, so they take consecutive
// ids, and deletes them in its fixed order. A class without a creator, or
// whose creator gives null, stays null and is skipped (one log line names
// them). Main thread; made after the script manager.
#pragma once

#include "foundation/Singleton.h"

#include <cstdint>
#include <string>

namespace ScriptMgr {
class ScriptClassBase;
}

class CScriptClasses : public QCC::Singleton<CScriptClasses> {
public:
    // Members in their order.
    enum Slot : int32_t {
        AdvParticleEmitterSC,
        AdvBoxParticleEmitterSC,
        AdvExtBoxParticleEmitterSC,
        AdvSubParticleSystemSC,
        AdvParticleSystemContainerSC,
        ScaleAffectorSC,
        ColourAffectorSC,
        AlphaAffectorSC,
        FrictionAffectorSC,
        RotateAffectorSC,
        WindAffectorSC,
        ForceAffectorSC,
        SlotCount
    };

    using Creator = ScriptMgr::ScriptClassBase* (*)();

    // Registers the creator of one class by its name ("ColourAffectorSC");
    // null removes it. False for a name that is not one of the twelve.
    static bool setCreator(const std::string& className, Creator creator);
    static const char* getClassName(Slot slot);

    CScriptClasses();
    ~CScriptClasses() override;

    // The class in a slot; null when it was not created.
    ScriptMgr::ScriptClassBase* get(Slot slot) const;

private:
    ScriptMgr::ScriptClassBase* m_classes[SlotCount] = {};
};
