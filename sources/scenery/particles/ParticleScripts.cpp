/*
 * Binds particle definitions written in Lua to the engine's particle objects and runs them. Each
 * script class registers the Lua method names of one engine type (effect, layer, emitter,
 * affector); the methods check their target, apply a conversion where one is needed, and write
 * fields of the wrapped object. A definition runs by loading `<name>.lua`, then calling either
 * `<name>.init` or `ps_init` with the effect's script object, and import_psystem can run another
 * definition on the same effect. The shared state is g_sizeCoefficient, which multiplies lengths
 * and speeds at the moment each setter is called, plus the current definition name and the import
 * depth that runDefinition saves and restores around each init. The creators are registered while
 * static objects are initialised, so the registry can build the classes before any definition
 * runs.
 */
#include "scenery/particles/ParticleScripts.h"

#include "foundation/log/Log.h"
#include "foundation/script/CScriptClasses.h"
#include "foundation/script/ScriptClass.h"
#include "foundation/script/ScriptFunctions.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/vfs/File.h"
#include "foundation/vfs/VFSManager.h"
#include "scenery/particles/AdvParticleSystem.h"
#include "scenery/particles/AdvSubParticleSystem.h"
#include "scenery/particles/ParticleAffectors.h"
#include "scenery/particles/ParticleEmitter.h"

#include <cmath>
#include <string_view>

using LuaPlus::LuaObject;

namespace {

// callInit resets this to 1 before each init function runs, and setGlobalSizeKoef or
// setParticleSizeCoefficient changes it. It is applied when a setter is called, so a later change
// never rescales stored values; with 2, setParticleSize(0.5, 1) stores 1 and 2.
float g_sizeCoefficient = 1.0f;
// The definition being run, for the log lines of its methods.
std::string g_currentDefinition;
// The number of init functions currently running inside one another; runDefinition raises it
// before calling init and lowers it afterwards.
int g_importDepth = 0;
// A definition importing itself (or a ring of them) stops here.
constexpr int kMaxImportDepth = 16;

// The fallback covers a setter called while no definition is running, so the warnings never print
// an empty name.
const char* definitionName()
{
    return g_currentDefinition.empty() ? "(no definition)" : g_currentDefinition.c_str();
}

// Null when the registry is missing or the slot holds a class of another type, because
// dynamic_cast then fails.
template <class SC> SC* scriptClass(CScriptClasses::Slot slot)
{
    CScriptClasses* classes = CScriptClasses::getInstance();
    return classes != nullptr ? dynamic_cast<SC*>(classes->get(slot)) : nullptr;
}

// Lua callers receive nil, not a wrapper around nothing, when either the class or the object is
// missing.
template <class SC, class T> LuaObject objectOf(CScriptClasses::Slot slot, T* object)
{
    SC* owner = scriptClass<SC>(slot);
    if (owner == nullptr || object == nullptr) {
        return LuaObject();
    }
    return owner->createScriptObject(object);
}

// A range that is a number of particles: no negative, endless or absurd value.
bool acceptableRate(float minimum, float maximum, const char* method)
{
    // Only the bounds are checked: NaN and infinity fail isfinite, and each value must lie from 0
    // to kMaxParticleQuota inclusive. The order of minimum and maximum is not compared.
    const float limit = static_cast<float>(kMaxParticleQuota);
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || minimum < 0.0f || maximum < 0.0f
        || minimum > limit || maximum > limit) {
        logWarning("particles: %s: %s(%g, %g) is refused (from 0 to %d)", definitionName(), method,
            static_cast<double>(minimum), static_cast<double>(maximum), kMaxParticleQuota);
        return false;
    }
    return true;
}

// Any name other than these three, including a different spelling or case, keeps the current
// factor. For example, setBlend("One", "Bogus") changes only the source factor.
int blendFactor(const std::string& name, int current)
{
    if (name == "SrcAlpha") {
        return D3DBLEND_SRCALPHA;
    }
    if (name == "InvSrcAlpha") {
        return D3DBLEND_INVSRCALPHA;
    }
    if (name == "One") {
        return D3DBLEND_ONE;
    }
    return current;
}

// --- Emitters ---------------------------------------------------------------

class AdvParticleEmitterSC : public ScriptMgr::ScriptClass<AdvParticleEmitter> {
public:
    // These strings are the names that definition scripts call, so renaming one breaks every
    // definition that uses it.
    AdvParticleEmitterSC()
    {
        registerMethod("setEmissionRate", this, &AdvParticleEmitterSC::setEmissionRate);
        registerMethod("setTimeToLive", this, &AdvParticleEmitterSC::setTimeToLive);
        registerMethod("setAngle", this, &AdvParticleEmitterSC::setAngle);
        registerMethod("setDuration", this, &AdvParticleEmitterSC::setDuration);
        registerMethod("setStartDelay", this, &AdvParticleEmitterSC::setStartDelay);
        registerMethod("setRepeatDelay", this, &AdvParticleEmitterSC::setRepeatDelay);
        registerMethod("setDirection", this, &AdvParticleEmitterSC::setDirection);
        registerMethod("setVelo", this, &AdvParticleEmitterSC::setVelo);
        registerMethod("setParticleSize", this, &AdvParticleEmitterSC::setParticleSize);
        registerMethod("setRotationAngle", this, &AdvParticleEmitterSC::setRotationAngle);
        registerMethod("setEmissionRateInSecond", this, &AdvParticleEmitterSC::setEmissionRateInSecond);
    }

protected:
    // Null when self wraps no emitter, and every setter below then does nothing.
    static AdvParticleEmitter* emitter(const LuaObject& self) { return getObject(self); }

private:
    // This is the only emitter setter that validates its input; a refused pair leaves the previous
    // rate in place.
    void setEmissionRate(LuaObject self, float minimum, float maximum)
    {
        AdvParticleEmitter* e = emitter(self);
        if (e != nullptr && acceptableRate(minimum, maximum, "setEmissionRate")) {
            e->rateMin = minimum;
            e->rateMax = maximum;
        }
    }
    // Stored as given, with no scaling and no check.
    void setTimeToLive(LuaObject self, float minimum, float maximum)
    {
        if (AdvParticleEmitter* e = emitter(self)) {
            e->lifeMin = minimum;
            e->lifeMax = maximum;
        }
    }
    // Converted with kParticleDegreeFactor; the angle itself is not range-checked.
    void setAngle(LuaObject self, float degrees)
    {
        if (AdvParticleEmitter* e = emitter(self)) {
            e->coneAngle = degrees * kParticleDegreeFactor;
        }
    }
    void setDuration(LuaObject self, float minimum, float maximum)
    {
        if (AdvParticleEmitter* e = emitter(self)) {
            e->setDuration(minimum, maximum);
        }
    }
    void setStartDelay(LuaObject self, float minimum, float maximum)
    {
        if (AdvParticleEmitter* e = emitter(self)) {
            e->setStartDelay(minimum, maximum);
        }
    }
    void setRepeatDelay(LuaObject self, float minimum, float maximum)
    {
        if (AdvParticleEmitter* e = emitter(self)) {
            e->setRepeatDelay(minimum, maximum);
        }
    }
    void setDirection(LuaObject self, float x, float y, float z)
    {
        if (AdvParticleEmitter* e = emitter(self)) {
            e->setDirection(Vector3(x, y, z));
        }
    }
    // Speeds are lengths per unit of time, so they take the size coefficient in force at this
    // call.
    void setVelo(LuaObject self, float minimum, float maximum)
    {
        if (AdvParticleEmitter* e = emitter(self)) {
            e->speedMin = minimum * g_sizeCoefficient;
            e->speedMax = maximum * g_sizeCoefficient;
        }
    }
    void setParticleSize(LuaObject self, float minimum, float maximum)
    {
        if (AdvParticleEmitter* e = emitter(self)) {
            e->sizeMin = minimum * g_sizeCoefficient;
            e->sizeMax = maximum * g_sizeCoefficient;
        }
    }
    // Stored as given, without the kParticleDegreeFactor conversion that setAngle and setAngles
    // apply.
    void setRotationAngle(LuaObject self, float minimum, float maximum)
    {
        if (AdvParticleEmitter* e = emitter(self)) {
            e->angleMin = minimum;
            e->angleMax = maximum;
        }
    }
    void setEmissionRateInSecond(LuaObject self, bool perSecond)
    {
        if (AdvParticleEmitter* e = emitter(self)) {
            e->ratePerSecond = perSecond;
        }
    }
};

// The base constructor has already registered every simple-emitter method, so a box emitter script
// object answers to those as well as setSize.
class AdvBoxParticleEmitterSC : public AdvParticleEmitterSC {
public:
    AdvBoxParticleEmitterSC() { registerMethod("setSize", this, &AdvBoxParticleEmitterSC::setSize); }

protected:
    // The box methods never reach a simple emitter.
    static AdvBoxParticleEmitter* box(const LuaObject& self, const char* method)
    {
        // dynamic_cast gives null for a simple emitter. A warning is logged only when an emitter
        // of another kind was found, and nothing is logged when self wraps nothing.
        AdvParticleEmitter* e = emitter(self);
        auto* result = dynamic_cast<AdvBoxParticleEmitter*>(e);
        if (e != nullptr && result == nullptr) {
            logWarning(
                "particles: %s: %s is not for a \"%s\" emitter", definitionName(), method, e->name.c_str());
        }
        return result;
    }

private:
    void setSize(LuaObject self, float x, float y, float z)
    {
        // All three extents are multiplied by the size coefficient.
        if (AdvBoxParticleEmitter* e = box(self, "setSize")) {
            e->setSize(Vector3(x, y, z) * g_sizeCoefficient);
        }
    }
};

// Inherits the registrations of the simple and box classes, then adds setAngles.
class AdvExtBoxParticleEmitterSC : public AdvBoxParticleEmitterSC {
public:
    AdvExtBoxParticleEmitterSC()
    {
        registerMethod("setAngles", this, &AdvExtBoxParticleEmitterSC::setAngles);
    }

private:
    void setAngles(LuaObject self, float minimum, float maximum)
    {
        // box() already warns for a simple emitter, and this cast then rejects a plain box. The
        // else branch warns only for KindBox, so each wrong kind logs exactly once.
        auto* e = dynamic_cast<AdvExtBoxParticleEmitter*>(box(self, "setAngles"));
        if (e != nullptr) {
            e->setAngles(minimum * kParticleDegreeFactor, maximum * kParticleDegreeFactor);
        } else if (AdvParticleEmitter* other = emitter(self);
                   other != nullptr && other->kind() == AdvParticleEmitter::KindBox) {
            logWarning("particles: %s: setAngles is not for a \"%s\" emitter", definitionName(),
                other->name.c_str());
        }
    }
};

// --- Affectors --------------------------------------------------------------

class ScaleAffectorSC : public ScriptMgr::ScriptClass<ScaleAffector> {
public:
    // keys[t] assigns, so a second setScale with the same t replaces the earlier value. Only the
    // scale is multiplied by the coefficient, not t.
    ScaleAffectorSC() { registerMethod("setScale", this, &ScaleAffectorSC::setScale); }

private:
    void setScale(LuaObject self, float t, float scale)
    {
        if (ScaleAffector* a = getObject(self)) {
            a->keys[t] = scale * g_sizeCoefficient;
        }
    }
};

class ColourAffectorSC : public ScriptMgr::ScriptClass<ColourAffector> {
public:
    ColourAffectorSC() { registerMethod("setColour", this, &ColourAffectorSC::setColour); }

private:
    // Components are stored unscaled and unclamped, keyed by t in the same way as the scale keys.
    void setColour(LuaObject self, float t, float r, float g, float b, float alpha)
    {
        if (ColourAffector* a = getObject(self)) {
            a->keys[t] = ColourAffector::Colour { r, g, b, alpha };
        }
    }
};

class FrictionAffectorSC : public ScriptMgr::ScriptClass<FrictionAffector> {
public:
    FrictionAffectorSC() { registerMethod("set", this, &FrictionAffectorSC::set); }

private:
    // Only the linear part is a length, so only it takes the size coefficient; the angular part is
    // stored as given.
    void set(LuaObject self, float linear, float angular)
    {
        if (FrictionAffector* a = getObject(self)) {
            a->linear = linear * g_sizeCoefficient;
            a->angular = angular;
        }
    }
};

class AlphaAffectorSC : public ScriptMgr::ScriptClass<AlphaAffector> {
public:
    AlphaAffectorSC()
    {
        registerMethod("setColour", this, &AlphaAffectorSC::setColour);
        registerMethod("setAlpha", this, &AlphaAffectorSC::setAlpha);
    }

private:
    // One fixed colour is set here, separately from the alpha keys that setAlpha adds per t.
    void setColour(LuaObject self, float r, float g, float b, float alpha)
    {
        if (AlphaAffector* a = getObject(self)) {
            a->colour[0] = r;
            a->colour[1] = g;
            a->colour[2] = b;
            a->colour[3] = alpha;
        }
    }
    void setAlpha(LuaObject self, float t, float alpha)
    {
        if (AlphaAffector* a = getObject(self)) {
            a->keys[t] = alpha;
        }
    }
};

class RotateAffectorSC : public ScriptMgr::ScriptClass<RotateAffector> {
public:
    RotateAffectorSC() { registerMethod("setRotate", this, &RotateAffectorSC::setRotate); }

private:
    // Both ends are converted from degrees with kParticleDegreeFactor.
    void setRotate(LuaObject self, float minimum, float maximum)
    {
        if (RotateAffector* a = getObject(self)) {
            a->minimum = minimum * kParticleDegreeFactor;
            a->maximum = maximum * kParticleDegreeFactor;
        }
    }
};

class WindAffectorSC : public ScriptMgr::ScriptClass<WindAffector> {
public:
    WindAffectorSC() { registerMethod("setWind", this, &WindAffectorSC::setWind); }

private:
    // Unlike the other keyed setters, this one multiplies the key t by the coefficient too, and it
    // inserts with emplace instead of assigning. With a coefficient of 2, setWind(1, 0, 1, 0) adds
    // key 2 with (0, 2, 0).
    void setWind(LuaObject self, float t, float x, float y, float z)
    {
        if (WindAffector* a = getObject(self)) {
            a->keys.emplace(t * g_sizeCoefficient, Vector3(x, y, z) * g_sizeCoefficient);
        }
    }
};

class ForceAffectorSC : public ScriptMgr::ScriptClass<ForceAffector> {
public:
    ForceAffectorSC() { registerMethod("setForce", this, &ForceAffectorSC::setForce); }

private:
    // The whole force vector is multiplied by the size coefficient.
    void setForce(LuaObject self, float x, float y, float z)
    {
        if (ForceAffector* a = getObject(self)) {
            a->force = Vector3(x, y, z) * g_sizeCoefficient;
        }
    }
};

// --- Sub-systems ------------------------------------------------------------

class AdvSubParticleSystemSC : public ScriptMgr::ScriptClass<AdvSubParticleSystem> {
public:
    // Besides its methods, the constructor registers setGlobalSizeKoef in m_globals, so
    // definitions can call it as a plain function.
    AdvSubParticleSystemSC()
    {
        registerMethod("createEmitter", this, &AdvSubParticleSystemSC::createEmitter);
        registerMethod("createAffector", this, &AdvSubParticleSystemSC::createAffector);
        registerMethod("setTexture", this, &AdvSubParticleSystemSC::setTexture);
        registerMethod("setBlend", this, &AdvSubParticleSystemSC::setBlend);
        registerMethod("setCullIndividual", this, &AdvSubParticleSystemSC::setCullIndividual);
        registerMethod("setPosition", this, &AdvSubParticleSystemSC::setPosition);
        registerMethod("setQuota", this, &AdvSubParticleSystemSC::setQuota);
        registerMethod("setTimeToLiveInSecond", this, &AdvSubParticleSystemSC::setTimeToLiveInSecond);
        registerMethod("setSpeed", this, &AdvSubParticleSystemSC::setSpeed);
        registerMethod("setLightMode", this, &AdvSubParticleSystemSC::setLightMode);
        registerMethod("setLightDiffuse", this, &AdvSubParticleSystemSC::setLightDiffuse);
        registerMethod("setLightAmbient", this, &AdvSubParticleSystemSC::setLightAmbient);
        registerMethod("setLightColor", this, &AdvSubParticleSystemSC::setLightColor);
        registerMethod("setParticleSizeAspect", this, &AdvSubParticleSystemSC::setParticleSizeAspect);
        registerMethod("setBumpStyle", this, &AdvSubParticleSystemSC::setBumpStyle);
        registerMethod("setDecalMode", this, &AdvSubParticleSystemSC::setDecalMode);
        registerMethod("setDecalSize", this, &AdvSubParticleSystemSC::setDecalSize);
        registerMethod("setDecalRandomSizeMode", this, &AdvSubParticleSystemSC::setDecalRandomSizeMode);
        m_globals.registerFunction("setGlobalSizeKoef", this, &AdvSubParticleSystemSC::setGlobalSizeKoef);
    }

private:
    // The type name chooses both the script class slot and the kind the emitter must have. An
    // unknown name returns nil before the layer is asked to create anything.
    LuaObject createEmitter(LuaObject self, std::string typeName)
    {
        AdvSubParticleSystem* s = getObject(self);
        if (s == nullptr) {
            return LuaObject();
        }
        // SlotCount is only a starting value; every branch that keeps running sets a real slot.
        CScriptClasses::Slot slot = CScriptClasses::SlotCount;
        AdvParticleEmitter::Kind kind = AdvParticleEmitter::KindSimple;
        if (typeName == "simple") {
            slot = CScriptClasses::AdvParticleEmitterSC;
        } else if (typeName == "box") {
            slot = CScriptClasses::AdvBoxParticleEmitterSC;
            kind = AdvParticleEmitter::KindBox;
        } else if (typeName == "extbox") {
            slot = CScriptClasses::AdvExtBoxParticleEmitterSC;
            kind = AdvParticleEmitter::KindExtBox;
        } else {
            return LuaObject();
        }
        AdvParticleEmitter* e = s->createEmitter(typeName);
        if (e == nullptr) {
            return LuaObject();
        }
        // The emitter keeps its first kind; another kind's methods must not reach it.
        if (e->kind() != kind) {
            logWarning("particles: %s: createEmitter(\"%s\") on a layer that has a \"%s\" emitter is refused",
                definitionName(), typeName.c_str(), e->name.c_str());
            return LuaObject();
        }
        // The slot's class is cast to the shared emitter base, so any of the three emitter classes
        // passes the dynamic_cast in scriptClass.
        return objectOf<ScriptMgr::ScriptClass<AdvParticleEmitter>>(slot, e);
    }
    // The layer creates the affector first, and the type name then chooses the wrapper. Every name
    // other than the four tested here that the layer accepts is wrapped as a ForceAffector.
    LuaObject createAffector(LuaObject self, std::string typeName)
    {
        AdvSubParticleSystem* s = getObject(self);
        if (s == nullptr) {
            return LuaObject();
        }
        AdvParticleAffector* a = s->createAffector(typeName);
        if (a == nullptr) {
            return LuaObject();
        }
        if (typeName == "scale") {
            return objectOf<ScaleAffectorSC>(CScriptClasses::ScaleAffectorSC, static_cast<ScaleAffector*>(a));
        }
        if (typeName == "alpha") {
            return objectOf<AlphaAffectorSC>(CScriptClasses::AlphaAffectorSC, static_cast<AlphaAffector*>(a));
        }
        if (typeName == "rotate") {
            return objectOf<RotateAffectorSC>(
                CScriptClasses::RotateAffectorSC, static_cast<RotateAffector*>(a));
        }
        if (typeName == "friction") {
            return objectOf<FrictionAffectorSC>(
                CScriptClasses::FrictionAffectorSC, static_cast<FrictionAffector*>(a));
        }
        return objectOf<ForceAffectorSC>(CScriptClasses::ForceAffectorSC, static_cast<ForceAffector*>(a));
    }
    // The name is passed to addTexture unchecked, so a layer can collect several textures through
    // repeated calls.
    void setTexture(LuaObject self, std::string textureName)
    {
        if (AdvSubParticleSystem* s = getObject(self)) {
            s->addTexture(textureName);
        }
    }
    // Each factor is mapped on its own, so an unknown name leaves only that side unchanged.
    void setBlend(LuaObject self, std::string source, std::string destination)
    {
        if (AdvSubParticleSystem* s = getObject(self)) {
            s->sourceBlend = blendFactor(source, s->sourceBlend);
            s->destinationBlend = blendFactor(destination, s->destinationBlend);
        }
    }
    void setCullIndividual(LuaObject self, bool on)
    {
        if (AdvSubParticleSystem* s = getObject(self)) {
            s->cullIndividual = on;
        }
    }
    // The offset is a length, so it takes the size coefficient in force at this call.
    void setPosition(LuaObject self, float x, float y, float z)
    {
        if (AdvSubParticleSystem* s = getObject(self)) {
            s->emissionOffset = Vector3(x, y, z) * g_sizeCoefficient;
        }
    }
    // Values outside 0 to kMaxParticleQuota are logged and keep the previous quota; 0 is accepted.
    void setQuota(LuaObject self, int quota)
    {
        AdvSubParticleSystem* s = getObject(self);
        if (s == nullptr) {
            return;
        }
        if (quota < 0 || quota > kMaxParticleQuota) {
            logWarning("particles: %s: setQuota(%d) is refused (from 0 to %d)", definitionName(), quota,
                kMaxParticleQuota);
            return;
        }
        s->quota = quota;
    }
    void setTimeToLiveInSecond(LuaObject self, bool on)
    {
        if (AdvSubParticleSystem* s = getObject(self)) {
            s->lifeInSeconds = on;
        }
    }
    void setSpeed(LuaObject self, float speed)
    {
        if (AdvSubParticleSystem* s = getObject(self)) {
            s->speed = speed;
        }
    }
    void setLightMode(LuaObject self, bool on)
    {
        if (AdvSubParticleSystem* s = getObject(self)) {
            s->lightMode = on;
        }
    }
    void setLightDiffuse(LuaObject self, float r, float g, float b)
    {
        if (AdvSubParticleSystem* s = getObject(self)) {
            s->lightDiffuse[0] = r;
            s->lightDiffuse[1] = g;
            s->lightDiffuse[2] = b;
        }
    }
    void setLightAmbient(LuaObject self, float r, float g, float b)
    {
        if (AdvSubParticleSystem* s = getObject(self)) {
            s->lightAmbient[0] = r;
            s->lightAmbient[1] = g;
            s->lightAmbient[2] = b;
        }
    }
    void setLightColor(LuaObject self, float t, float r, float g, float b)
    {
        if (AdvSubParticleSystem* s = getObject(self)) {
            s->lightColourKeys[t] = Vector3(r, g, b);
        }
    }
    void setParticleSizeAspect(LuaObject self, float aspect)
    {
        if (AdvSubParticleSystem* s = getObject(self)) {
            s->stretch = aspect;
        }
    }
    // The flag picks one of two mask values, 2 when on and 1 when off; it does not add a bit to an
    // existing mask.
    void setBumpStyle(LuaObject self, bool on)
    {
        if (AdvSubParticleSystem* s = getObject(self)) {
            s->renderMask = on ? 2 : 1;
        }
    }
    // The decal count and fade time are stored as given, with no scaling or check.
    void setDecalMode(LuaObject self, int count, float time)
    {
        if (AdvSubParticleSystem* s = getObject(self)) {
            s->decalsLeft = count;
            s->decalFadeTime = time;
        }
    }
    // Both decal sizes take the size coefficient in force at this call.
    void setDecalSize(LuaObject self, float minimum, float maximum)
    {
        if (AdvSubParticleSystem* s = getObject(self)) {
            s->decalSizeMin = minimum * g_sizeCoefficient;
            s->decalSizeMax = maximum * g_sizeCoefficient;
        }
    }
    void setDecalRandomSizeMode(LuaObject self, bool on)
    {
        if (AdvSubParticleSystem* s = getObject(self)) {
            s->decalRandomSize = on;
        }
    }
    // The value holds for every later scaled setter in any definition until it is set again or
    // callInit resets it to 1.
    void setGlobalSizeKoef(float coefficient) { g_sizeCoefficient = coefficient; }

    ScriptMgr::ScriptFunctionSet m_globals;
};

// --- Effects ----------------------------------------------------------------

bool runDefinition(const std::string& name, const LuaObject& containerObject);

// The constructor also registers import_psystem as a global function, so one definition can pull
// in another.
class AdvParticleSystemContainerSC : public ScriptMgr::ScriptClass<AdvParticleSystemContainer> {
public:
    AdvParticleSystemContainerSC()
    {
        registerMethod("createSubSystem", this, &AdvParticleSystemContainerSC::createSubSystem);
        registerMethod("createTypedSubSystem", this, &AdvParticleSystemContainerSC::createTypedSubSystem);
        registerMethod("createAffector", this, &AdvParticleSystemContainerSC::createAffector);
        registerMethod("setDeque", this, &AdvParticleSystemContainerSC::setDeque);
        registerMethod("setParticleSort", this, &AdvParticleSystemContainerSC::setParticleSort);
        registerMethod("setBoundingRadius", this, &AdvParticleSystemContainerSC::setBoundingRadius);
        registerMethod("setSpeed", this, &AdvParticleSystemContainerSC::setSpeed);
        m_globals.registerFunction("import_psystem", this, &AdvParticleSystemContainerSC::importPsystem);
    }

private:
    // The same as createTypedSubSystem with an empty type name.
    LuaObject createSubSystem(LuaObject self) { return createTypedSubSystem(self, std::string()); }
    LuaObject createTypedSubSystem(LuaObject self, std::string typeName)
    {
        AdvParticleSystemContainer* c = getObject(self);
        if (c == nullptr) {
            return LuaObject();
        }
        return objectOf<AdvSubParticleSystemSC>(
            CScriptClasses::AdvSubParticleSystemSC, c->createSubSystem(typeName));
    }
    // The result is wrapped as a WindAffector whatever the type name. objectOf returns nil when
    // the effect creates nothing.
    LuaObject createAffector(LuaObject self, std::string typeName)
    {
        AdvParticleSystemContainer* c = getObject(self);
        if (c == nullptr) {
            return LuaObject();
        }
        return objectOf<WindAffectorSC>(CScriptClasses::WindAffectorSC, c->createAffector(typeName));
    }
    // The effect's draw-order key, which the manager batches by in ascending order.
    void setDeque(LuaObject self, int order)
    {
        if (AdvParticleSystemContainer* c = getObject(self)) {
            c->drawOrder = order;
        }
    }
    void setParticleSort(LuaObject self, bool on)
    {
        if (AdvParticleSystemContainer* c = getObject(self)) {
            c->sortParticles = on;
        }
    }
    // The radius is a length, so it takes the size coefficient in force at this call.
    void setBoundingRadius(LuaObject self, float radius)
    {
        if (AdvParticleSystemContainer* c = getObject(self)) {
            c->boundingRadius = radius * g_sizeCoefficient;
        }
    }
    void setSpeed(LuaObject self, float speed)
    {
        if (AdvParticleSystemContainer* c = getObject(self)) {
            c->speed = speed;
        }
    }
    // Runs the named definition's init on the same effect, so its layers and affectors are added
    // to the caller's. Nesting is limited by runDefinition's depth check.
    bool importPsystem(std::string name, LuaObject container)
    {
        // Only an effect's own object may be built on.
        if (ScriptMgr::ScriptClass<AdvParticleSystemContainer>::getObject(container) == nullptr) {
            logWarning("particles: %s: import_psystem(\"%s\") needs an effect to build on", definitionName(),
                name.c_str());
            return false;
        }
        return runDefinition(name, container);
    }

    ScriptMgr::ScriptFunctionSet m_globals;
};

// A definition name is a bare file name.
bool isBareName(const std::string& name)
{
    // Rejects empty names, path separators, drive colons and any "..". For example, "fire" passes
    // while "fx/fire" and "a..b" are refused.
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos
        && name.find("..") == std::string::npos;
}

// Resetting the coefficient gives each init, imported ones included, an unscaled start. When an
// import returns, the coefficient stays at whatever the imported definition last set.
bool callInit(const LuaObject& function, const LuaObject& containerObject, const std::string& file)
{
    g_sizeCoefficient = 1.0f;
    const LuaPlus::LuaCallResult result = function.call(0, containerObject);
    if (!result.ok()) {
        logWarning("particles: %s: %s", file.c_str(), result.error.c_str());
        return false;
    }
    return true;
}

// The checks come before any file is read: script manager, bare name, depth. Then the chunk runs,
// and only then is init looked up and called.
bool runDefinition(const std::string& name, const LuaObject& containerObject)
{
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    const std::string file = name + ".lua";
    if (scripts == nullptr || scripts->getState() == nullptr) {
        logWarning("particles: %s cannot run without the script manager", file.c_str());
        return false;
    }
    if (!isBareName(name)) {
        logWarning("particles: \"%s\" is not a bare definition name", name.c_str());
        return false;
    }
    if (g_importDepth >= kMaxImportDepth) {
        logWarning(
            "particles: %s: definitions import each other more than %d deep", file.c_str(), kMaxImportDepth);
        return false;
    }
    // The bytes are copied into a string and released before any Lua runs, so the file buffer is
    // not held while the script executes.
    SharedPtr<VFS::File> source = VFS::openGameFile(file);
    const uint8_t* bytes = source ? source->getData(0, 0) : nullptr;
    if (bytes == nullptr) {
        logWarning("particles: the definition %s is missing or empty", file.c_str());
        return false;
    }
    const std::string text(reinterpret_cast<const char*>(bytes), source->getSize());
    source->releaseData();

    std::string error;
    // In Lua a chunk name starting with "@" is shown as a file name, so script errors name the
    // definition file.
    if (scripts->doBuffer(text, "@" + file, &error) != 0) {
        logWarning("particles: %s: %s", file.c_str(), error.c_str());
        return false;
    }

    // The outer name is saved and restored, so warnings during an import name the imported file
    // and later warnings name the outer file again.
    const std::string outer = g_currentDefinition;
    g_currentDefinition = file;
    // The depth is raised only around init. Call k sees depth k-1, so 16 nested inits run and a
    // self-importing file fails on the 17th call, each import_psystem then returning false.
    ++g_importDepth;
    bool ok = false;
    // A global named after the file takes precedence, and ps_init is used only when that global is
    // nil. A non-table or a table without a function init is logged and fails.
    const LuaObject table = scripts->getGlobal(name);
    if (!table.isNil()) {
        const LuaObject init = table.isTable() ? table["init"] : LuaObject();
        if (init.isFunction()) {
            ok = callInit(init, containerObject, file);
        } else {
            logWarning("particles: %s: the global %s has no function \"init\"", file.c_str(), name.c_str());
        }
    } else if (const LuaObject psInit = scripts->getGlobal("ps_init"); psInit.isFunction()) {
        ok = callInit(psInit, containerObject, file);
    } else {
        logWarning("particles: %s defines neither %s.init nor ps_init", file.c_str(), name.c_str());
    }
    --g_importDepth;
    g_currentDefinition = outer;
    return ok;
}

// A creator that builds one script class of type SC on the heap.
template <class SC> ScriptMgr::ScriptClassBase* makeClass()
{
    return new SC();
}

// Evaluating the lambda while static objects are initialised registers every creator under its
// class name before any definition can run.
[[maybe_unused]] const bool g_registered = [] {
    CScriptClasses::setCreator("AdvParticleEmitterSC", &makeClass<AdvParticleEmitterSC>);
    CScriptClasses::setCreator("AdvBoxParticleEmitterSC", &makeClass<AdvBoxParticleEmitterSC>);
    CScriptClasses::setCreator("AdvExtBoxParticleEmitterSC", &makeClass<AdvExtBoxParticleEmitterSC>);
    CScriptClasses::setCreator("AdvSubParticleSystemSC", &makeClass<AdvSubParticleSystemSC>);
    CScriptClasses::setCreator("AdvParticleSystemContainerSC", &makeClass<AdvParticleSystemContainerSC>);
    CScriptClasses::setCreator("ScaleAffectorSC", &makeClass<ScaleAffectorSC>);
    CScriptClasses::setCreator("ColourAffectorSC", &makeClass<ColourAffectorSC>);
    CScriptClasses::setCreator("FrictionAffectorSC", &makeClass<FrictionAffectorSC>);
    CScriptClasses::setCreator("AlphaAffectorSC", &makeClass<AlphaAffectorSC>);
    CScriptClasses::setCreator("RotateAffectorSC", &makeClass<RotateAffectorSC>);
    CScriptClasses::setCreator("WindAffectorSC", &makeClass<WindAffectorSC>);
    CScriptClasses::setCreator("ForceAffectorSC", &makeClass<ForceAffectorSC>);
    return true;
}();

} // namespace

// Wraps the caller's container in a script object and runs the named definition's init on it.
// Returns false when the effect class is not registered or the run fails.
bool loadParticleDefinition(const std::string& name, AdvParticleSystemContainer& container)
{
    auto* owner = scriptClass<AdvParticleSystemContainerSC>(CScriptClasses::AdvParticleSystemContainerSC);
    if (owner == nullptr) {
        logWarning("particles: %s.lua cannot run without the particle script classes", name.c_str());
        return false;
    }
    return runDefinition(name, owner->createScriptObject(&container));
}

// The coefficient currently in force, as last set by a definition, a caller or callInit.
float particleSizeCoefficient()
{
    return g_sizeCoefficient;
}

// Affects only setters called afterwards, and the next callInit resets it to 1.
void setParticleSizeCoefficient(float coefficient)
{
    g_sizeCoefficient = coefficient;
}
