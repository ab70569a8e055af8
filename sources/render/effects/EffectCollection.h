// Effect collections: ".qfx" files of a header (the engine parameters the
// source reads and a space of compile-time options) followed by an effect
// source, compiled lazily one variant at a time.
//
// Rules of this module:
// - At most 32 collections live in a process-wide table and are never
//   moved or freed before the process ends: materials keep pointers to them.
//   Releasing one empties it in place.
// - A variant is one value for each option entry; its code counts the last
//   entry fastest. A variant compiled once is an EffectInstance whose
//   techniques fill the slots "Opaque", "Transparent" and "Shadowcast".
//   Instances are never removed while the collection lives, so their indices
//   are stable (also across reloadEffectCollections).
// - Identical compilations (same source, same macros) are shared.
// - Every failure (missing file, bad header, a variant that does not
//   compile, a table that is full) is a false or null result and one log
//   line naming the file; nothing throws out of here. A failed compilation
//   is not retried until the next reload.
// Main thread only; compilation happens inside drawing.
#pragma once

#include "foundation/data/SDDataChunk.h"
#include "platform/d3d9/D3DX9Effect.h"
#include "render/effects/EffectOptions.h"
#include "render/effects/EffectParams.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class EffectCollection;
class EffectMaterial;
class EffectMaterialRef;
struct DrawQueueEntry;

namespace ScriptMgr {
class ScriptFunctionSet;
}

constexpr int32_t kMaxEffectCollections = 32;
constexpr int32_t kMaxEffectInstances = 32;
constexpr int32_t kMaxEffectCombinations = 128;
constexpr int32_t kMaxEffectOptionEntries = 16;
constexpr int32_t kMaxEffectValueDependencies = 4;
constexpr int32_t kMaxEffectCompileRecords = 4;
constexpr int32_t kMaxEffectCompileOptions = 16;
constexpr int32_t kMaxEffectSources = 4;
constexpr int32_t kMaxEffectPasses = 3;
constexpr int32_t kMaxEffectTableEntries = 1024;
constexpr int32_t kMaxLocalTechniques = 5;
constexpr int32_t kMaxScopeBindings = 16;
constexpr int32_t kMaxMaterialSlots = 16;
constexpr int32_t kMaxObjectSlots = 4;
constexpr int32_t kMaxObjectArrayFloats = 1024;

enum TechniqueSlot : int32_t {
    TechniqueOpaque = 0,
    TechniqueTransparent = 1,
    TechniqueShadowcast = 2,
    TechniqueNone = 3,
};
constexpr int32_t kTechniqueSlotCount = 3;

// "Opaque", "Transparent", "Shadowcast"; null for other slots.
const char* techniqueSlotName(int32_t slot);

// The constant of a parameter in one pass's vertex and pixel shader.
struct EffectPassConstants {
    D3DXHANDLE vertexConstant = nullptr;
    int32_t vertexRegister = -1;
    D3DXHANDLE pixelConstant = nullptr;
    int32_t pixelRegister = -1;
};

// How one engine parameter reaches one technique of an instance.
struct EffectBindingRecord {
    D3DXHANDLE handle = nullptr; // the effect's parameter
    int32_t usedIndex = -1; // position in the instance's used list of its scope
    int32_t elementCount = 0; // array elements as the effect reports them (0: no array)
    EffectPassConstants passes[kMaxEffectPasses]; // the constant of the parameter's name
    EffectPassConstants sizePasses[kMaxEffectPasses]; // the constant of the name + "Size"
    uint32_t byteSize = 0; // the effect parameter's size, bounding what SetValue sends
};

struct EffectBindingBlock {
    std::vector<EffectBindingRecord> scopes[kEffectScopeCount]; // at most 16 each
};

// One compiled (or to-be-compiled) variant of a collection.
class EffectInstance {
public:
    std::string name;
    int32_t techniqueCount = 0;
    int32_t localTechnique[kTechniqueSlotCount] = { -1, -1, -1 };
    int32_t passCount[kTechniqueSlotCount] = {};
    int32_t effectTableIndex = -1;
    int32_t usedCount[kEffectScopeCount] = {};
    int32_t usedParams[kEffectScopeCount][kMaxScopeBindings] = {};
    std::vector<EffectBindingBlock> blocks; // one per local technique
    int32_t currentSlot = TechniqueNone;
    int32_t currentPass = -1;
    bool compiled = false; // compilation was attempted
    EffectCollection* collection = nullptr;

    // Back to the empty state (the table entry must be gone already).
    void reset();
    bool hasTechnique(int32_t slot) const;
    // The slot's effect (null when the instance has none for it).
    ID3DXEffect* effect(int32_t slot) const;

    // Reads the slot's passes, constant tables and parameter bindings.
    void bindTechnique(int32_t slot);
    // SetTechnique and Begin (states not saved); false without a technique.
    bool beginTechnique(int32_t slot);
    // The technique's boolean annotation "instanced"; false when absent.
    bool isInstancedTechnique(int32_t slot) const;
    void setGlobalParams(int32_t slot);
    void setMaterialParams(int32_t slot, const EffectMaterial* material);
    // Object values straight into the current pass's shader constants.
    void setObjectParams(int32_t slot, const EffectMaterialRef& reference);
    // The same for `count` queue entries drawn instanced: each object's
    // values one after another (at most 1024 floats), and the "Size"
    // constants get the first object's element count.
    void setObjectParamsArray(int32_t slot, const DrawQueueEntry* entries, int32_t count);
    // The largest element count of the reference's object values the slot's
    // technique reads; 0 without the technique.
    int32_t objectElementCount(int32_t slot, const EffectMaterialRef& reference) const;
    // The floats one object sends (for the 1024-float limit of a group).
    int32_t objectFloatCount(int32_t slot, const EffectMaterialRef& reference) const;
    // The largest measure(parameter id, object value) over the reference's
    // object values the slot's technique reads; 0 without the technique.
    template <class Measure>
    int32_t largestObjectValue(int32_t slot, const EffectMaterialRef& reference, Measure measure) const;

    // Passes of the begun technique, for the draw queue.
    void beginPass(int32_t pass);
    void commitChanges();
    void endPass();
    // EndPass when in a pass, then End; the current slot becomes none.
    void endTechnique();
};

// An entry of the process-wide effect table (at most 1024, kept dense).
struct EffectTableEntry {
    ID3DXEffect* effect[kTechniqueSlotCount] = {}; // one reference each
    D3DXHANDLE technique[kTechniqueSlotCount] = {};
    // (slot, pass, vertex 0 / pixel 1), one reference each
    ID3DXConstantTable* constants[kTechniqueSlotCount][kMaxEffectPasses][2] = {};
    EffectInstance* owner = nullptr;
};

int32_t effectTableCount();
// null outside 0 .. count - 1.
EffectTableEntry* effectTableEntry(int32_t index);

struct EffectVariantDescriptor {
    int32_t code = 0;
    int32_t optionCount = 0;
    int32_t digits[kEffectOptionCount] = {};
};

struct EffectCompileRecord {
    int32_t source = 0;
    int32_t optionCount = 0;
    int32_t options[kMaxEffectCompileOptions] = {};
};

struct EffectOptionEntryValue {
    int16_t value = -1; // -1 for "not_used"
    int32_t dependencyCount = 0;
    int32_t dependencies[kMaxEffectValueDependencies] = {};
};

struct EffectOptionEntry {
    int32_t option = -1;
    int32_t valueCount = 0;
    EffectOptionEntryValue values[kEffectOptionMaxValues];
    int32_t position[kEffectOptionMaxValues] = { -1, -1, -1, -1, -1, -1, -1, -1 }; // by value number
};

struct EffectMacro {
    int32_t option = 0;
    int16_t value = 0;
    bool operator==(const EffectMacro&) const = default;
};

struct EffectCombination {
    int32_t instance = -1;
    int32_t techniqueCount = 0;
    int32_t slots[kTechniqueSlotCount] = {};
    int32_t source = 0;
    std::vector<EffectMacro> macros; // at most 16
};

class EffectCollection {
public:
    EffectCollection();
    ~EffectCollection();
    EffectCollection(const EffectCollection&) = delete;
    EffectCollection& operator=(const EffectCollection&) = delete;

    // Parses "<base>.qfx" for a name such as Base+WORD1+WORD2; false (logged)
    // leaves the record released.
    bool load(const std::string& fullName);
    // Releases every instance and source and empties the tables (-1 maps).
    void release();
    // reference: the complement of a variant code; becomes the instance's
    // index. With `compile` a new instance is compiled at once; a failed
    // compilation gives false and leaves the reference negative.
    bool getInstance(int32_t& reference, bool compile);
    // Compiles an existing instance unless that was tried already; false
    // when this attempt failed.
    bool compileInstance(int32_t instance);

    int32_t variantCode(const int32_t* digits) const;
    // Digits of a code (the code must be below the variant count).
    void digitsFromCode(int32_t code, int32_t* digits) const;
    // Position of a value number in an entry's list (not_used included), or -1.
    int32_t valuePosition(int32_t entry, int32_t value) const;
    // Index of the instance with that code, or -1.
    int32_t findInstance(int32_t code) const;
    // The instance of an index, null outside 0 .. instanceCount - 1.
    EffectInstance* instanceAt(int32_t index);

    std::string name;
    int32_t index = -1;
    int32_t instanceCount = 0;
    std::array<EffectInstance, kMaxEffectInstances> instances;
    std::array<EffectVariantDescriptor, kMaxEffectInstances> descriptors;
    int32_t slotMap[kEffectScopeCount][kEffectParamCount];
    int32_t slotCount[kEffectScopeCount] = {};
    int32_t compileRecordCount = 0;
    EffectCompileRecord compileRecords[kMaxEffectCompileRecords];
    int32_t variantCount = 0;
    int32_t optionEntryOf[kEffectOptionCount];
    int32_t optionEntryCount = 0;
    EffectOptionEntry optionEntries[kMaxEffectOptionEntries];
    int32_t sourceCount = 0;
    std::array<std::unique_ptr<SDDataChunk>, kMaxEffectSources> sources;
    std::string sourceNames[kMaxEffectSources]; // base names, for the compile statements
    std::vector<EffectCombination> combinations; // at most 128

private:
    bool parseHeader(idLexer& lexer, const std::string& fileName, std::vector<std::string>& compileSources);
    bool parseLevel(idLexer& lexer, const std::string& fileName, const std::string& optionName);
    bool parseCompile(idLexer& lexer, const std::string& fileName, std::string& sourceName);
    bool loadSource(const std::string& baseName, bool own);
    bool compileRecord(int32_t instance, int32_t record);
    bool compileCombination(int32_t instance, int32_t record, EffectCombination& combination);
    void shareCombination(int32_t instance, const EffectCombination& combination);
    void releaseInstance(int32_t instance);
    bool addTechnique(int32_t instance, int32_t slot, ID3DXEffect* effect, D3DXHANDLE technique);
    std::string variantText(int32_t instance) const;

    bool m_capacityWarned = false;
};

// The loaded collection of exactly this name, else loads it into the next
// table slot; null when loading fails (the slot stays free) or the table is full.
EffectCollection* findOrLoadEffectCollection(const std::string& name);
// Releases every collection; the table counts 0 afterwards.
void releaseAllEffectCollections();
int32_t effectCollectionCount();
// The collection at a table position; null outside 0 .. count - 1.
EffectCollection* effectCollectionAt(int32_t index);
// "reloadShaders": every collection again from its file, instances kept in
// their order; 1 when every collection loaded and every instance compiled.
int reloadEffectCollections();
// How many reloads have run: what is derived from compiled effects (the
// draw queue's instancing capacities) is derived again when it changes.
int32_t effectReloadCount();
// OnLostDevice / OnResetDevice on the effect of every slot of every entry.
void onLostDeviceEffects();
void onResetDeviceEffects();

// The shared effect pool every compilation uses (null when it could not be made).
extern ID3DXEffectPool* effectPool;
void createEffectPool();
void releaseEffectPool();

// The include handler of every compilation: files of the virtual file
// system, else of the disk, one kept at a time; Open fails when the file is
// missing.
class EffectInclude final : public ID3DXInclude {
public:
    EffectInclude();
    ~EffectInclude();
    HRESULT Open(
        D3DXINCLUDE_TYPE type, LPCSTR fileName, LPCVOID parentData, LPCVOID* data, UINT* bytes) override;
    HRESULT Close(LPCVOID data) override;

private:
    struct Kept;
    std::unique_ptr<Kept> m_kept;
};

// Defines "reloadShaders" in the set (engine start-up calls this).
void registerEffectScriptFunctions(ScriptMgr::ScriptFunctionSet& functions);
