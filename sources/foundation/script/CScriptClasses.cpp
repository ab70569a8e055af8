/*
 * Keeps a table of creator functions filled by name through setCreator, and builds the twelve
 * particle script classes from it when the singleton is made. Construction walks a fixed order, so
 * the classes draw their ids one after another; a slot whose creator is missing or gives null
 * stays null and is named in one warning. Destruction walks a second fixed order and clears each
 * slot, so get answers null afterwards.
 */
#include "foundation/script/CScriptClasses.h"

#include "foundation/log/Log.h"
#include "foundation/script/ScriptClass.h"

namespace {

// Indexed by Slot, so the entries must follow the enum's order; setCreator matches class names
// against them.
const char* const kClassNames[CScriptClasses::SlotCount] = {
    "AdvParticleEmitterSC",
    "AdvBoxParticleEmitterSC",
    "AdvExtBoxParticleEmitterSC",
    "AdvSubParticleSystemSC",
    "AdvParticleSystemContainerSC",
    "ScaleAffectorSC",
    "ColourAffectorSC",
    "AlphaAffectorSC",
    "FrictionAffectorSC",
    "RotateAffectorSC",
    "WindAffectorSC",
    "ForceAffectorSC",
};

// Friction before alpha: the order the ids were always handed out in.
const CScriptClasses::Slot kConstructionOrder[] = {
    CScriptClasses::AdvParticleEmitterSC,
    CScriptClasses::AdvBoxParticleEmitterSC,
    CScriptClasses::AdvExtBoxParticleEmitterSC,
    CScriptClasses::AdvSubParticleSystemSC,
    CScriptClasses::AdvParticleSystemContainerSC,
    CScriptClasses::ScaleAffectorSC,
    CScriptClasses::ColourAffectorSC,
    CScriptClasses::FrictionAffectorSC,
    CScriptClasses::AlphaAffectorSC,
    CScriptClasses::RotateAffectorSC,
    CScriptClasses::WindAffectorSC,
    CScriptClasses::ForceAffectorSC,
};

const CScriptClasses::Slot kDestructionOrder[] = {
    CScriptClasses::AdvParticleSystemContainerSC,
    CScriptClasses::AdvSubParticleSystemSC,
    CScriptClasses::AdvParticleEmitterSC,
    CScriptClasses::AdvBoxParticleEmitterSC,
    CScriptClasses::AdvExtBoxParticleEmitterSC,
    CScriptClasses::ScaleAffectorSC,
    CScriptClasses::ColourAffectorSC,
    CScriptClasses::FrictionAffectorSC,
    CScriptClasses::AlphaAffectorSC,
    CScriptClasses::RotateAffectorSC,
    CScriptClasses::WindAffectorSC,
    CScriptClasses::ForceAffectorSC,
};

// A function-local table, so creators registered during static initialization of other files find
// it ready.
CScriptClasses::Creator* creators()
{
    static CScriptClasses::Creator table[CScriptClasses::SlotCount] = {};
    return table;
}

} // namespace

bool CScriptClasses::setCreator(const std::string& className, Creator creator)
{
    for (int slot = 0; slot < SlotCount; ++slot) {
        if (className == kClassNames[slot]) {
            creators()[slot] = creator;
            return true;
        }
    }
    return false;
}

const char* CScriptClasses::getClassName(Slot slot)
{
    return slot >= 0 && slot < SlotCount ? kClassNames[slot] : "";
}

CScriptClasses::CScriptClasses()
{
    std::string missing;
    // When every creator makes one script class, each draws the next class id: if
    // AdvParticleEmitterSC gets id 5, FrictionAffectorSC gets 12 and AlphaAffectorSC 13.
    for (Slot slot : kConstructionOrder) {
        Creator creator = creators()[slot];
        m_classes[slot] = creator ? creator() : nullptr;
        if (!m_classes[slot]) {
            missing += missing.empty() ? "" : ", ";
            missing += kClassNames[slot];
        }
    }
    if (!missing.empty()) {
        logWarning(
            "CScriptClasses: no script class for %s; particle scripts cannot use them", missing.c_str());
    }
}

CScriptClasses::~CScriptClasses()
{
    // Deleting a null slot does nothing; each deleted class releases its owner serial, so its
    // methods raise script errors instead of running.
    for (Slot slot : kDestructionOrder) {
        delete m_classes[slot];
        m_classes[slot] = nullptr;
    }
    // The base withdraws the instance after this.
}

ScriptMgr::ScriptClassBase* CScriptClasses::get(Slot slot) const
{
    return slot >= 0 && slot < SlotCount ? m_classes[slot] : nullptr;
}
