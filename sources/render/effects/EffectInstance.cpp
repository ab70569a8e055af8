// EffectInstance: binding the engine parameters to a compiled technique
// and sending global, material and object values.
#include "foundation/log/Log.h"
#include "platform/d3d9/D3DX9.h"
#include "render/device/CD3DDevice.h"
#include "render/drawqueue/DrawQueue.h"
#include "render/effects/EffectCollection.h"
#include "render/effects/EffectMaterial.h"
#include "render/texture/CTexture.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// Looks up the table entry through the instance's effectTableIndex; every caller treats a null
// result as "nothing to do".
const EffectTableEntry* entryOf(const EffectInstance& instance)
{
    return effectTableEntry(instance.effectTableIndex);
}

// The constant of `name` in a constant table, with its register.
void findConstant(ID3DXConstantTable* table, const std::string& name, D3DXHANDLE& handle, int32_t& reg)
{
    // Both outputs are reset first, so a missing table or name leaves a null handle and register
    // -1. A handle whose description cannot be read keeps the handle, with register -1. Callers
    // test only the handle.
    handle = nullptr;
    reg = -1;
    if (table == nullptr) {
        return;
    }
    handle = table->GetConstantByName(nullptr, name.c_str());
    D3DXCONSTANT_DESC desc {};
    // count is in/out for GetConstantDesc; 1 asks for the first description only.
    UINT count = 1;
    if (handle != nullptr && SUCCEEDED(table->GetConstantDesc(handle, &desc, &count))) {
        reg = static_cast<int32_t>(desc.RegisterIndex);
    }
}

// Global and material values: textures by pointer, arrays by count, inline values whole.
void sendValue(
    ID3DXEffect* effect, const EffectBindingRecord& record, const EffectParamValue& value, int32_t type)
{
    if (type == EffectParamTexture) {
        CTexture* texture = value.texture();
        // A value without a texture sends null, which unbinds the effect's texture.
        effect->SetTexture(record.handle, texture != nullptr ? texture->getTexture() : nullptr);
    } else if (value.arrayMode) {
        // An array value sends its element count times the floats per element of the type. For
        // example, 3 elements of a 4-float type send 12 floats.
        effect->SetFloatArray(record.handle, value.arrayData(),
            static_cast<UINT>(value.arrayCount()) * static_cast<UINT>(effectParamFloats(type)));
    } else {
        // The record holds 64 bytes; a larger effect parameter takes just those.
        effect->SetValue(record.handle, value.value, std::min<UINT>(record.byteSize, sizeof value.value));
    }
}

} // namespace

// Returns the instance to its unbound state: no techniques, every local technique index -1, no
// binding blocks or used parameters, and no technique or pass open.
void EffectInstance::reset()
{
    name.clear();
    techniqueCount = 0;
    // -1 marks a slot without a technique, which hasTechnique and effect() test.
    std::fill(std::begin(localTechnique), std::end(localTechnique), -1);
    std::fill(std::begin(passCount), std::end(passCount), 0);
    effectTableIndex = -1;
    std::fill(std::begin(usedCount), std::end(usedCount), 0);
    for (auto& scope : usedParams) {
        std::fill(std::begin(scope), std::end(scope), 0);
    }
    blocks.clear();
    currentSlot = TechniqueNone;
    currentPass = -1;
    compiled = false;
}

bool EffectInstance::hasTechnique(int32_t slot) const
{
    // localTechnique is read only after the range check, so any int is a valid argument.
    return slot >= 0 && slot < kTechniqueSlotCount && localTechnique[slot] >= 0;
}

ID3DXEffect* EffectInstance::effect(int32_t slot) const
{
    const EffectTableEntry* entry = entryOf(*this);
    // Non-null only when the entry exists and the slot has a local technique. Callers that go on
    // to index blocks with localTechnique[slot] rely on it being non-negative.
    return entry != nullptr && hasTechnique(slot) ? entry->effect[slot] : nullptr;
}

// Builds the binding block of one technique slot. It caches each pass's vertex and pixel shader
// constant tables in the table entry. It then records, for every engine parameter the technique
// uses, its effect handle, its size and its per-pass shader constants, filed under the parameter's
// scope. It must run for a slot before the set*Params calls, which index blocks without a size
// check.
void EffectInstance::bindTechnique(int32_t slot)
{
    EffectTableEntry* entry = effectTableEntry(effectTableIndex);
    ID3DXEffect* fx = effect(slot);
    if (entry == nullptr || fx == nullptr || collection == nullptr) {
        return;
    }
    D3DXHANDLE technique = entry->technique[slot];
    D3DXTECHNIQUE_DESC desc {};
    fx->GetTechniqueDesc(technique, &desc);
    // Passes past kMaxEffectPasses are not counted and get no tables or per-pass constants.
    passCount[slot] = static_cast<int32_t>(std::min<UINT>(desc.Passes, kMaxEffectPasses));
    for (int32_t pass = 0; pass < passCount[slot]; ++pass) {
        D3DXPASS_DESC passDesc {};
        // A pass whose description fails keeps whatever tables it already had, which may be null.
        if (FAILED(fx->GetPassDesc(fx->GetPass(technique, static_cast<UINT>(pass)), &passDesc))) {
            continue;
        }
        const DWORD* functions[2] = { passDesc.pVertexShaderFunction, passDesc.pPixelShaderFunction };
        for (int32_t shader = 0; shader < 2; ++shader) {
            // Tables live in the shared entry and are created only while null, so a rebind reuses
            // them. A failed creation is set back to null so that a later bind tries again.
            ID3DXConstantTable*& table = entry->constants[slot][pass][shader];
            if (table == nullptr && functions[shader] != nullptr
                && FAILED(D3DXGetShaderConstantTable(functions[shader], &table))) {
                table = nullptr;
            }
        }
    }
    size_t local = static_cast<size_t>(localTechnique[slot]);
    // blocks is indexed by the local technique index, so it grows to cover that index and keeps
    // the earlier blocks.
    if (blocks.size() <= local) {
        blocks.resize(local + 1);
    }
    EffectBindingBlock& block = blocks[local];
    for (int32_t id = 0; id < kEffectParamCount; ++id) {
        const EffectParamInfo* info = effectParamInfo(id);
        D3DXHANDLE handle = fx->GetParameterByName(nullptr, info->name);
        // Parameters the effect lacks, or declares but this technique does not use, get no record.
        if (handle == nullptr || !fx->IsParameterUsed(handle, technique)) {
            continue;
        }
        std::vector<EffectBindingRecord>& records = block.scopes[info->scope];
        int32_t used = -1;
        // usedParams is shared by all techniques of this instance, so an id listed by another
        // technique reuses its index. Records store that index, not the id.
        for (int32_t i = 0; i < usedCount[info->scope]; ++i) {
            if (usedParams[info->scope][i] == id) {
                used = i;
            }
        }
        // A record is refused when this block already holds the scope's maximum, or when the id is
        // new and the shared list is full. An id already in the list can still be bound, for
        // example by a second technique after the list filled.
        if (records.size() >= static_cast<size_t>(kMaxScopeBindings)
            || (used < 0 && usedCount[info->scope] >= kMaxScopeBindings)) {
            logWarning("effects: \"%s\" uses more than %d parameters of one scope; \"%s\" is not bound",
                name.c_str(), kMaxScopeBindings, info->name);
            continue;
        }
        if (used < 0) {
            used = usedCount[info->scope]++;
            usedParams[info->scope][used] = id;
        }
        EffectBindingRecord record;
        record.handle = handle;
        record.usedIndex = used;
        D3DXPARAMETER_DESC paramDesc {};
        // If the description fails, elementCount and byteSize keep the record's defaults.
        if (SUCCEEDED(fx->GetParameterDesc(handle, &paramDesc))) {
            record.elementCount = static_cast<int32_t>(paramDesc.Elements);
            record.byteSize = paramDesc.Bytes;
        }
        // A parameter may be paired with a shader constant named after it plus "Size";
        // setObjectParamsArray writes the element count there.
        std::string sizeName = std::string(info->name) + "Size";
        // Each pass has its own shaders and registers, so constants are looked up per pass. Absent
        // ones keep null handles and are skipped when sending.
        for (int32_t pass = 0; pass < passCount[slot]; ++pass) {
            ID3DXConstantTable* vs = entry->constants[slot][pass][0];
            ID3DXConstantTable* ps = entry->constants[slot][pass][1];
            findConstant(
                vs, info->name, record.passes[pass].vertexConstant, record.passes[pass].vertexRegister);
            findConstant(
                ps, info->name, record.passes[pass].pixelConstant, record.passes[pass].pixelRegister);
            findConstant(
                vs, sizeName, record.sizePasses[pass].vertexConstant, record.sizePasses[pass].vertexRegister);
            findConstant(
                ps, sizeName, record.sizePasses[pass].pixelConstant, record.sizePasses[pass].pixelRegister);
        }
        records.push_back(record);
    }
}

// Selects and begins the slot's technique. The pass count that Begin reports is ignored in favour
// of passCount from bindTechnique.
bool EffectInstance::beginTechnique(int32_t slot)
{
    ID3DXEffect* fx = effect(slot);
    if (fx == nullptr) {
        return false;
    }
    // Set before Begin so the pass calls and endTechnique reach the same effect.
    currentSlot = slot;
    fx->SetTechnique(entryOf(*this)->technique[slot]);
    UINT passes = 0;
    // These flags stop the effect from saving and restoring device, shader and sampler state, so
    // state set by the passes remains after End.
    fx->Begin(&passes, D3DXFX_DONOTSAVESTATE | D3DXFX_DONOTSAVESHADERSTATE | D3DXFX_DONOTSAVESAMPLERSTATE);
    return true;
}

bool EffectInstance::isInstancedTechnique(int32_t slot) const
{
    ID3DXEffect* fx = effect(slot);
    if (fx == nullptr) {
        return false;
    }
    // Counts as instanced only when an "instanced" annotation exists, reads as a bool and is true.
    // A missing or unreadable annotation means false.
    D3DXHANDLE annotation = fx->GetAnnotationByName(entryOf(*this)->technique[slot], "instanced");
    BOOL value = FALSE;
    return annotation != nullptr && SUCCEEDED(fx->GetBool(annotation, &value)) && value != FALSE;
}

// Sends each global-scope record's current global value through the effect. Parameters with no
// global value are skipped and keep what the effect already holds.
void EffectInstance::setGlobalParams(int32_t slot)
{
    ID3DXEffect* fx = effect(slot);
    if (fx == nullptr) {
        return;
    }
    for (const EffectBindingRecord& record :
        blocks[static_cast<size_t>(localTechnique[slot])].scopes[EffectScopeGlobal]) {
        // The record's usedIndex maps back through usedParams to the engine parameter id.
        int32_t id = usedParams[EffectScopeGlobal][record.usedIndex];
        const EffectParamValue* value = globalEffectParam(id);
        if (value != nullptr) {
            sendValue(fx, record, *value, effectParamInfo(id)->type);
        }
    }
}

void EffectInstance::setMaterialParams(int32_t slot, const EffectMaterial* material)
{
    ID3DXEffect* fx = effect(slot);
    if (fx == nullptr || material == nullptr) {
        return;
    }
    for (const EffectBindingRecord& record :
        blocks[static_cast<size_t>(localTechnique[slot])].scopes[EffectScopeMaterial]) {
        int32_t id = usedParams[EffectScopeMaterial][record.usedIndex];
        // Parameters the collection keeps no material slot for come back null and are skipped.
        const EffectParamValue* value = material->value(id);
        if (value != nullptr) {
            sendValue(fx, record, *value, effectParamInfo(id)->type);
        }
    }
}

// Writes one object's values straight into the shader constant tables of the open pass, bypassing
// the effect. It does nothing unless beginPass succeeded, since currentPass stays -1 otherwise.
void EffectInstance::setObjectParams(int32_t slot, const EffectMaterialRef& reference)
{
    const EffectTableEntry* entry = entryOf(*this);
    if (!hasTechnique(slot) || entry == nullptr || collection == nullptr || currentPass < 0
        || currentPass >= kMaxEffectPasses) {
        return;
    }
    for (const EffectBindingRecord& record :
        blocks[static_cast<size_t>(localTechnique[slot])].scopes[EffectScopeObject]) {
        int32_t id = usedParams[EffectScopeObject][record.usedIndex];
        // The collection maps the parameter to an object slot of the reference; ids without a slot
        // in range are skipped.
        int32_t objectSlot = collection->slotMap[EffectScopeObject][id];
        if (objectSlot < 0 || objectSlot >= kEffectObjectSlots) {
            continue;
        }
        const EffectObjectValue& value = reference.objectValues[objectSlot];
        if (value.values == nullptr) {
            continue;
        }
        // Elements times floats per element; for example, count 2 of a 16-float type gives 32.
        UINT floats = static_cast<UINT>(value.count)
            * static_cast<UINT>(effectParamFloats(effectParamInfo(id)->type));
        const EffectPassConstants& constants = record.passes[currentPass];
        // The same floats go to each of the vertex and pixel shaders that uses the constant.
        if (constants.vertexConstant != nullptr) {
            entry->constants[slot][currentPass][0]->SetFloatArray(
                renderDevice, constants.vertexConstant, value.values, floats);
        }
        if (constants.pixelConstant != nullptr) {
            entry->constants[slot][currentPass][1]->SetFloatArray(
                renderDevice, constants.pixelConstant, value.values, floats);
        }
    }
}

// Packs the object-scope values of up to count draw entries into one array per parameter. It
// writes that array to the open pass's shader constants and puts the element count in the matching
// "Size" constant.
void EffectInstance::setObjectParamsArray(int32_t slot, const DrawQueueEntry* entries, int32_t count)
{
    const EffectTableEntry* entry = entryOf(*this);
    if (!hasTechnique(slot) || entry == nullptr || collection == nullptr || entries == nullptr || count <= 0
        || currentPass < 0 || currentPass >= kMaxEffectPasses) {
        return;
    }
    std::array<float, kMaxObjectArrayFloats> gathered;
    for (const EffectBindingRecord& record :
        blocks[static_cast<size_t>(localTechnique[slot])].scopes[EffectScopeObject]) {
        int32_t id = usedParams[EffectScopeObject][record.usedIndex];
        int32_t objectSlot = collection->slotMap[EffectScopeObject][id];
        if (objectSlot < 0 || objectSlot >= kEffectObjectSlots) {
            continue;
        }
        int32_t perFloat = effectParamFloats(effectParamInfo(id)->type);
        // The first entry's element count fixes the stride: every object takes exactly n floats.
        uint16_t elements = entries[0].material->objectValues[objectSlot].count;
        int32_t n = static_cast<int32_t>(elements) * perFloat;
        if (n <= 0) {
            continue;
        }
        // Objects that do not fit the buffer are dropped with a warning. For example, with n = 16
        // and a 256-float buffer, only 16 of 20 entries are sent.
        int32_t objects = std::min(count, kMaxObjectArrayFloats / n);
        if (objects < count) {
            logWarning("effects: \"%s\": %d objects of %d floats exceed the %d floats sent at once",
                name.c_str(), count, n, kMaxObjectArrayFloats);
        }
        for (int32_t i = 0; i < objects; ++i) {
            const EffectObjectValue& value = entries[i].material->objectValues[objectSlot];
            // Missing or shorter values are padded with zeros to n floats; longer ones are cut to
            // n.
            int32_t available = value.values != nullptr ? static_cast<int32_t>(value.count) * perFloat : 0;
            float* out = gathered.data() + static_cast<size_t>(i) * static_cast<size_t>(n);
            std::copy(value.values, value.values + std::min(available, n), out);
            std::fill(out + std::min(available, n), out + n, 0.0f);
        }
        auto total = static_cast<UINT>(objects * n);
        const EffectPassConstants& constants = record.passes[currentPass];
        const EffectPassConstants& sizes = record.sizePasses[currentPass];
        ID3DXConstantTable* vs = entry->constants[slot][currentPass][0];
        ID3DXConstantTable* ps = entry->constants[slot][currentPass][1];
        if (constants.vertexConstant != nullptr) {
            vs->SetFloatArray(renderDevice, constants.vertexConstant, gathered.data(), total);
        }
        if (constants.pixelConstant != nullptr) {
            ps->SetFloatArray(renderDevice, constants.pixelConstant, gathered.data(), total);
        }
        if (sizes.vertexConstant != nullptr) {
            // The size constant gets the first entry's element count, not the number of objects.
            vs->SetInt(renderDevice, sizes.vertexConstant, elements);
        }
        if (sizes.pixelConstant != nullptr) {
            ps->SetInt(renderDevice, sizes.pixelConstant, elements);
        }
    }
}

// Returns the largest measure over the slot's object-scope records. It returns 0 when there are
// none, when the slot has no technique or when there is no collection.
template <class Measure>
int32_t EffectInstance::largestObjectValue(
    int32_t slot, const EffectMaterialRef& reference, Measure measure) const
{
    if (!hasTechnique(slot) || collection == nullptr) {
        return 0;
    }
    int32_t largest = 0;
    for (const EffectBindingRecord& record :
        blocks[static_cast<size_t>(localTechnique[slot])].scopes[EffectScopeObject]) {
        int32_t id = usedParams[EffectScopeObject][record.usedIndex];
        int32_t objectSlot = collection->slotMap[EffectScopeObject][id];
        if (objectSlot >= 0 && objectSlot < kEffectObjectSlots) {
            largest = std::max(largest, measure(id, reference.objectValues[objectSlot]));
        }
    }
    return largest;
}

int32_t EffectInstance::objectElementCount(int32_t slot, const EffectMaterialRef& reference) const
{
    return largestObjectValue(
        slot, reference, [](int32_t, const auto& value) { return static_cast<int32_t>(value.count); });
}

int32_t EffectInstance::objectFloatCount(int32_t slot, const EffectMaterialRef& reference) const
{
    // Floats are elements times the floats per element of the parameter's type.
    return largestObjectValue(slot, reference, [](int32_t id, const auto& value) {
        return static_cast<int32_t>(value.count) * effectParamFloats(effectParamInfo(id)->type);
    });
}

void EffectInstance::beginPass(int32_t pass)
{
    ID3DXEffect* fx = effect(currentSlot);
    // currentPass changes only on success, so object parameters are never written for a pass that
    // failed to begin.
    if (fx != nullptr && SUCCEEDED(fx->BeginPass(static_cast<UINT>(pass)))) {
        currentPass = pass;
    }
}

void EffectInstance::commitChanges()
{
    ID3DXEffect* fx = effect(currentSlot);
    // Pushes values set through the effect since BeginPass, and only while a pass is open.
    if (fx != nullptr && currentPass >= 0) {
        fx->CommitChanges();
    }
}

void EffectInstance::endPass()
{
    ID3DXEffect* fx = effect(currentSlot);
    if (fx != nullptr && currentPass >= 0) {
        fx->EndPass();
    }
    // Reset even without an effect, so the object setters stop writing until the next beginPass.
    currentPass = -1;
}

void EffectInstance::endTechnique()
{
    // Closes a pass left open before ending the technique.
    endPass();
    ID3DXEffect* fx = effect(currentSlot);
    if (fx != nullptr) {
        fx->End();
    }
    currentSlot = TechniqueNone;
}
