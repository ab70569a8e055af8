// The draw-call queue: sorting, grouping, batching and hardware instancing,
// the immediate draw, the instance-index stream and the render statistics.
#include "render/drawqueue/DrawQueue.h"

#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/profiler/Profiler.h"
#include "render/device/CD3DDevice.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

// Filled from index 0 by queueDraw and sorted in place by flushDrawQueue; only the first
// drawQueueCount entries are meaningful.
DrawQueueEntry drawQueue[kDrawQueueCapacity];
int32_t drawQueueCount = 0;
// Counted by drawBound and flushDrawQueue, and zeroed by reportRenderStats.
RenderStats renderStats;

SceneDrawCounters& sceneDrawCounters()
{
    // A function-local static, so the counters exist on first use whatever the order of static
    // initialisation.
    static SceneDrawCounters counters;
    return counters;
}

EffectMaterialRef immediateMaterial;
GeometryBinding immediateGeometry;

namespace {

// Shared by the flush, the capacity look-up and the instance stream. block and format are set by
// createInstanceStream, records holds one entry per collection index, and overflowLogged limits
// the queue-full warning to once per flush.
struct InstancingState {
    VertexBlock* block = nullptr;
    int32_t format = -1;
    std::array<InstancingRecord, kMaxEffectCollections> records;
    bool overflowLogged = false;
    int32_t reloadsSeen = 0; // effectReloadCount() the capacities were computed under
};

InstancingState& instancing()
{
    // Allocated once and never freed, so it outlives static destructors at exit.
    static auto* state = new InstancingState();
    return *state;
}

// Capacities unknown (-1) and the twin's load to be tried again.
void forgetCapacities(InstancingRecord& record)
{
    record.loadFailed = false;
    // memset writes the byte -1 into every element, so each int8_t capacity of every instance and
    // slot reads -1.
    std::memset(record.capacity, -1, sizeof record.capacity);
}

void resetRecord(InstancingRecord& record)
{
    record.collection = nullptr;
    forgetCapacities(record);
}

bool entryLess(const DrawQueueEntry& a, const DrawQueueEntry& b)
{
    // Ordered by sort key, then the geometry's id word, then the material and binding addresses;
    // std::less gives a total order even on unrelated pointers. Entries sharing one binding and
    // one material end up adjacent when their sort keys and id words agree, which the flush's
    // grouping needs.
    if (a.material->sortKey != b.material->sortKey) {
        return a.material->sortKey < b.material->sortKey;
    }
    if (a.geometry->idWord() != b.geometry->idWord()) {
        return a.geometry->idWord() < b.geometry->idWord();
    }
    if (a.material->material != b.material->material) {
        return std::less<const EffectMaterial*>()(a.material->material, b.material->material);
    }
    return std::less<const GeometryBinding*>()(a.geometry, b.geometry);
}

// The instance a reference draws with, compiled when needed; null when it
// has none (no collection, or the variant could not be made).
EffectInstance* resolve(EffectMaterialRef* reference)
{
    // A negative instance is a complemented variant code; getInstance turns it into an index in
    // place, so later calls go straight to instanceAt.
    EffectCollection* collection = reference != nullptr ? reference->collection() : nullptr;
    if (collection == nullptr) {
        return nullptr;
    }
    if (reference->instance < 0 && !collection->getInstance(reference->instance, true)) {
        return nullptr;
    }
    EffectInstance* instance = collection->instanceAt(reference->instance);
    // compileInstance marks the instance as attempted even when it fails, so this compile runs at
    // most once per instance until a reload.
    if (instance != nullptr && !instance->compiled) {
        collection->compileInstance(reference->instance);
    }
    return instance;
}

void setAllCapacities(InstancingRecord& record, int32_t instance, int8_t value)
{
    for (int32_t slot = 0; slot < kTechniqueSlotCount; ++slot) {
        record.capacity[instance][slot] = value;
    }
}

// How many objects of the group's kind one instanced call may draw.
int32_t groupCapacity(
    int32_t slot, EffectMaterialRef& reference, EffectInstance& base, const GeometryBinding& geometry)
{
    // Returns 0, meaning no batching, when there is no instance stream, the binding has no free
    // stream for it, or the collection or instance index lies outside the record table.
    InstancingState& state = instancing();
    EffectCollection* collection = reference.collection();
    int32_t index = reference.instance;
    if (state.block == nullptr || geometry.streamCount >= kMaxBindingStreams || collection == nullptr
        || collection->index < 0 || collection->index >= kMaxEffectCollections || index < 0
        || index >= kMaxEffectInstances) {
        return 0;
    }
    InstancingRecord& record = state.records[static_cast<size_t>(collection->index)];
    // -1 means not yet computed: at first use, and after every reload, when flushDrawQueue forgets
    // all capacities.
    if (record.capacity[index][slot] == -1) {
        // The twin is loaded once per record; a failed load is remembered and not retried until
        // capacities are forgotten.
        if (record.collection == nullptr && !record.loadFailed) {
            char name[300];
            std::snprintf(name, sizeof name, "%s+%s", collection->name.c_str(), "INSTANCING");
            record.collection = findOrLoadEffectCollection(name);
            record.loadFailed = record.collection == nullptr;
        }
        if (record.collection != nullptr) {
            // Twin instances are created in the base's index order, from the twin's current count
            // up to index. As long as each creation succeeds, the twin instance at each index is
            // made from the same variant code as the base instance at that index, which the flush
            // relies on when it picks the twin by the base's instance index.
            for (int32_t i = record.collection->instanceCount; i <= index; ++i) {
                computeInstancingInfo(collection, i, record);
            }
            // Reached when the twin already had that many instances, as after a reload has
            // forgotten the capacities.
            if (record.capacity[index][slot] == -1) {
                computeInstancingInfo(collection, index, record);
            }
        }
        // No twin, or nothing computed: every slot of this instance becomes 0, so it is not looked
        // up again until the next reload.
        if (record.capacity[index][slot] == -1) {
            setAllCapacities(record, index, 0);
        }
    }
    int32_t perObject = base.objectElementCount(slot, reference);
    if (perObject <= 0) {
        return 0;
    }
    // Capacity is counted in elements, divided by each object's element count. For example, 120
    // elements at 4 per object give 30 objects; with 16 floats per object the float limit gives
    // 1024 / 16 = 64, so 30 stands.
    int32_t capacity = record.capacity[index][slot] / perObject;
    // The gathered object arrays must fit the 1024 floats sent at once.
    int32_t floats = base.objectFloatCount(slot, reference);
    if (floats > 0) {
        capacity = std::min(capacity, kMaxObjectArrayFloats / floats);
    }
    return capacity;
}

void drawBound(const GeometryBinding& geometry)
{
    // With an index block, the start index is the block's offset plus the binding's own start;
    // without one, the base vertex index is the first vertex drawn.
    if (geometry.indexBlock != nullptr) {
        renderDevice->DrawIndexedPrimitive(geometry.primitiveType(), geometry.baseVertexIndex,
            static_cast<UINT>(geometry.minVertexIndex), static_cast<UINT>(geometry.vertexCount),
            static_cast<UINT>(geometry.indexBlock->start + geometry.startIndex),
            static_cast<UINT>(geometry.primitiveCount));
    } else {
        renderDevice->DrawPrimitive(geometry.primitiveType(), static_cast<UINT>(geometry.baseVertexIndex),
            static_cast<UINT>(geometry.primitiveCount));
    }
    // Each call counts one draw call and the binding's primitives once, also for an instanced call
    // that draws count copies.
    ++renderStats.drawCalls;
    renderStats.primitives += geometry.primitiveCount;
}

void drawSingle(EffectInstance& instance, int32_t slot, DrawQueueEntry& entry)
{
    {
        // Object parameters are set and committed before the draw, so the begun pass uses them.
        PROFILE_SCOPE("inst set params");
        instance.setObjectParams(slot, *entry.material);
        instance.commitChanges();
    }
    PROFILE_SCOPE("draw geometry");
    entry.geometry->bind();
    drawBound(*entry.geometry);
}

void drawInstanced(EffectInstance& instance, int32_t slot, DrawQueueEntry* entries, int32_t count)
{
    InstancingState& state = instancing();
    GeometryBinding& geometry = *entries[0].geometry;
    // Stream 0 repeats the geometry count times. Stream 1, the instance-index stream, advances one
    // vertex per instance, so instance i reads vertex i.
    renderDevice->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | static_cast<UINT>(count));
    renderDevice->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 1u);
    VertexDeclarationRecord* saved = geometry.declaration;
    int32_t streams = geometry.streamCount;
    // The instance stream is appended temporarily as the binding's last stream, and the
    // declaration is cleared. Both are restored below, together with the stream count, so the
    // binding is unchanged for later single draws.
    geometry.streams[geometry.streamCount++] = state.block;
    geometry.declaration = nullptr;
    {
        PROFILE_SCOPE("inst set params arr");
        // Gathers the object parameters of all count entries into the shader's object arrays,
        // which groupCapacity sized the group to fit.
        instance.setObjectParamsArray(slot, entries, count);
        instance.commitChanges();
    }
    {
        PROFILE_SCOPE("draw geometry inst");
        geometry.bind();
        drawBound(geometry);
    }
    geometry.streams[streams] = nullptr;
    geometry.streamCount = streams;
    geometry.declaration = saved;
    // Frequency 1 on both streams returns the device to plain drawing; without it, later draws
    // would still be instanced.
    renderDevice->SetStreamSourceFreq(0, 1);
    renderDevice->SetStreamSourceFreq(1, 1);
}

} // namespace

bool queueDraw(GeometryBinding* geometry, EffectMaterialRef* material)
{
    if (geometry == nullptr || material == nullptr) {
        return false;
    }
    // Every refused entry returns false, but only the first refusal before the next flush is
    // logged.
    if (drawQueueCount >= kDrawQueueCapacity) {
        if (!instancing().overflowLogged) {
            logWarning(
                "drawqueue: more than %d entries before a flush; the rest are not drawn", kDrawQueueCapacity);
            instancing().overflowLogged = true;
        }
        return false;
    }
    drawQueue[drawQueueCount++] = { geometry, material };
    return true;
}

void flushDrawQueue(int32_t slot, bool sort)
{
    PROFILE_SCOPE("render flush");
    InstancingState& state = instancing();
    // Cleared first, even for an empty queue, so the next overfill is reported again.
    state.overflowLogged = false;
    const int32_t count = drawQueueCount;
    if (count <= 0) {
        return;
    }
    if (slot < 0 || slot >= kTechniqueSlotCount || renderDevice == nullptr) {
        logWarning("drawqueue: flush with technique slot %d%s dropped", slot,
            renderDevice == nullptr ? " and no device" : "");
        // An invalid slot or a missing device drops the whole queue rather than keeping it for a
        // later flush.
        drawQueueCount = 0;
        return;
    }
    // Comparing with the reload count means any number of reloads since the last flush forgets
    // every record's capacities and load failure once.
    if (state.reloadsSeen != effectReloadCount()) {
        // Capacities come from the shaders' arrays, and a reload may have
        // changed them or left an instancing twin without techniques.
        for (InstancingRecord& record : state.records) {
            forgetCapacities(record);
        }
        state.reloadsSeen = effectReloadCount();
    }
    if (sort) {
        std::sort(drawQueue, drawQueue + count, entryLess);
    }
    // Batching needs the console variable on, hardware instancing reported by the device, and an
    // instance stream; otherwise every group has one entry.
    const bool batching = cv_r_instancing != nullptr && cv_r_instancing->boolValue()
        && deviceCaps.hardwareInstancing && state.block != nullptr;
    // current is the instance whose technique is begun, lastMaterial the material it last
    // received, pass the pass being drawn, and runStart the first entry of the run that each pass
    // repeats.
    EffectInstance* current = nullptr;
    const EffectMaterial* lastMaterial = nullptr;
    int32_t pass = 0;
    int32_t runStart = 0;
    int32_t groupStart = 0;
    while (groupStart < count) {
        DrawQueueEntry& first = drawQueue[groupStart];
        EffectInstance* base = resolve(first.material);
        int32_t groupEnd = groupStart + 1;
        // A group grows while the next entry has the same binding and material and resolves to the
        // same instance, up to the capacity. The capacity is looked up once, when a second entry
        // qualifies, so a capacity of 0 or 1 keeps one entry. With capacity 3 and five equal
        // entries, the loop stops at size 3 and the next group takes the other two.
        if (batching && base != nullptr) {
            PROFILE_SCOPE("can be batched");
            int32_t capacity = 0;
            while (groupEnd < count) {
                DrawQueueEntry& next = drawQueue[groupEnd];
                if (next.geometry != first.geometry || next.material->material != first.material->material
                    || resolve(next.material) != base) {
                    break;
                }
                if (groupEnd - groupStart == 1) {
                    capacity = groupCapacity(slot, *first.material, *base, *first.geometry);
                }
                if (groupEnd - groupStart >= capacity) {
                    break;
                }
                ++groupEnd;
            }
        }
        const int32_t size = groupEnd - groupStart;

        EffectInstance* chosen = base;
        // Groups of several entries draw with the twin collection's instance at the base's own
        // index, compiled on demand. Without a twin, chosen is null and the group is skipped.
        if (size > 1) {
            const InstancingRecord& record = state.records[static_cast<size_t>(base->collection->index)];
            chosen = record.collection != nullptr ? record.collection->instanceAt(first.material->instance)
                                                  : nullptr;
            if (chosen != nullptr && !chosen->compiled) {
                record.collection->compileInstance(first.material->instance);
            }
        }
        if (chosen == nullptr || !chosen->hasTechnique(slot)) {
            // Nothing to draw the group with: it is skipped whole.
            if (current != nullptr) {
                PROFILE_SCOPE("tech change");
                current->endTechnique();
            }
            current = nullptr;
            lastMaterial = nullptr;
            pass = 0;
            // A skipped group also ends the run, so the following entries start again at pass 0.
            runStart = groupStart = groupEnd;
            continue;
        }
        // The technique begins at the current pass, not at 0. When instanced and single groups of
        // one run alternate between twin and base, a switch during a later pass resumes that pass.
        // Clearing lastMaterial makes the new technique receive the material parameters.
        if (chosen != current) {
            PROFILE_SCOPE("tech change");
            if (current != nullptr) {
                current->endTechnique();
            }
            lastMaterial = nullptr;
            chosen->beginTechnique(slot);
            chosen->setGlobalParams(slot);
            ++renderStats.passes;
            chosen->beginPass(pass);
            current = chosen;
        }
        const EffectMaterial* material = first.material->material;
        // Material parameters are sent only when the material differs from the previous group's,
        // which sorting makes rare.
        if (material != lastMaterial) {
            PROFILE_SCOPE("set mat params");
            current->setMaterialParams(slot, material);
            current->commitChanges();
            lastMaterial = material;
        }
        // Nothing is drawn while the instance reports no current pass, but the run still advances.
        if (current->currentPass >= 0) {
            PROFILE_SCOPE("flush batch");
            if (size == 1) {
                drawSingle(*current, slot, first);
            } else {
                drawInstanced(*current, slot, &first, size);
            }
        }
        // Runs are delimited by the resolved base instance, not by the instance that draws them,
        // so instanced and single groups of one base share a run.
        if (groupEnd < count && resolve(drawQueue[groupEnd].material) == base) {
            groupStart = groupEnd; // the run goes on in the same pass
            continue;
        }
        // For two passes over groups A and B, the order is A in pass 0, B in pass 0, A in pass 1,
        // B in pass 1.
        if (pass + 1 < current->passCount[slot]) {
            current->endPass();
            ++pass;
            ++renderStats.passes;
            current->beginPass(pass);
            groupStart = runStart; // every pass draws the whole run
        } else {
            // After the last pass the technique stays begun; it ends only when another instance is
            // chosen or the flush finishes.
            pass = 0;
            runStart = groupStart = groupEnd;
        }
    }
    if (current != nullptr) {
        current->endTechnique();
    }
    drawQueueCount = 0;
}

void drawImmediate()
{
    PROFILE_SCOPE("render draw");
    EffectInstance* instance = resolve(&immediateMaterial);
    // A missing instance or device, or a failed opaque technique, draws nothing and leaves the
    // statistics untouched.
    if (instance == nullptr || renderDevice == nullptr || !instance->beginTechnique(TechniqueOpaque)) {
        return;
    }
    instance->setGlobalParams(TechniqueOpaque);
    instance->setMaterialParams(TechniqueOpaque, immediateMaterial.material);
    immediateGeometry.bind();
    // Unlike the flush, each pass is begun and ended here, and the technique ends after the last
    // pass.
    for (int32_t pass = 0; pass < instance->passCount[TechniqueOpaque]; ++pass) {
        ++renderStats.passes;
        instance->beginPass(pass);
        // Object values go to the registers of the begun pass, which BeginPass has just filled.
        instance->setObjectParams(TechniqueOpaque, immediateMaterial);
        instance->commitChanges();
        drawBound(immediateGeometry);
        instance->endPass();
    }
    instance->endTechnique();
}

// ---------------------------------------------------------------------------
// Instancing

void clearImmediateDraw()
{
    immediateGeometry.clear();
    immediateMaterial = EffectMaterialRef {};
}

void createInstanceStream()
{
    InstancingState& state = instancing();
    // Releasing first lets this run again on device re-creation without keeping the earlier block.
    releaseInstanceStream();
    VertexFormat format;
    format.stream = 1;
    format.elementCount = 1;
    format.elements[0] = { VertexUsageBinormal, D3DDECLTYPE_SHORT2, 0 };
    state.format = registerVertexFormat(format);
    // If the format cannot be registered, no block is made, and batching stays off because the
    // flush needs state.block.
    state.block = state.format >= 0 ? allocVertexBlock(kInstanceStreamVertices, state.format) : nullptr;
    if (state.block != nullptr) {
        auto* data = static_cast<int16_t*>(lockVertexBlock(0, state.block));
        if (data != nullptr) {
            for (int32_t i = 0; i < kInstanceStreamVertices; ++i) {
                // Vertex i holds (i, 0); for example, vertex 5 holds (5, 0).
                data[2 * i] = static_cast<int16_t>(i);
                data[2 * i + 1] = 0;
            }
            unlockVertexBlock(state.block);
        }
    } else {
        logWarning("drawqueue: no instance-index stream; objects are drawn one by one");
    }
    // Every record drops its twin pointer and capacities, so twins are looked up again.
    for (InstancingRecord& record : state.records) {
        resetRecord(record);
    }
}

void releaseInstanceStream()
{
    InstancingState& state = instancing();
    // The format stays registered; only the block goes, which turns batching off.
    releaseVertexBlock(state.block);
    state.block = nullptr;
}

int32_t instanceStreamFormat()
{
    return instancing().format;
}

InstancingRecord* instancingRecord(int32_t collectionIndex)
{
    // Indices outside 0 to kMaxEffectCollections - 1 give null.
    if (collectionIndex < 0 || collectionIndex >= kMaxEffectCollections) {
        return nullptr;
    }
    return &instancing().records[static_cast<size_t>(collectionIndex)];
}

void computeInstancingInfo(EffectCollection* collection, int32_t instance, InstancingRecord& record)
{
    if (instance < 0 || instance >= kMaxEffectInstances) {
        return;
    }
    EffectInstance* base = collection != nullptr ? collection->instanceAt(instance) : nullptr;
    // Without a base instance or a twin collection, every slot gets capacity 0.
    if (base == nullptr || record.collection == nullptr) {
        setAllCapacities(record, instance, 0);
        return;
    }
    bool compile = false;
    // The twin is compiled only when some slot of the base instance uses an instanced technique;
    // otherwise it is only created.
    for (int32_t slot = 0; slot < kTechniqueSlotCount; ++slot) {
        compile = compile || base->isInstancedTechnique(slot);
    }
    // The twin is found by the base's variant code, complemented as getInstance expects.
    int32_t reference = ~collection->descriptors[static_cast<size_t>(instance)].code;
    EffectInstance* twin = nullptr;
    if (record.collection->getInstance(reference, compile)) {
        twin = record.collection->instanceAt(reference);
    }
    for (int32_t slot = 0; slot < kTechniqueSlotCount; ++slot) {
        if (twin == nullptr || !twin->hasTechnique(slot)) {
            record.capacity[instance][slot] = 0;
            continue;
        }
        // Capacity is the smallest element count among the technique's object-scope bindings,
        // starting from 127, the largest int8_t. Bindings of 120 and 96 elements give 96; a
        // technique without object bindings keeps 127.
        int32_t capacity = 127;
        const EffectBindingBlock& block = twin->blocks[static_cast<size_t>(twin->localTechnique[slot])];
        for (const EffectBindingRecord& binding : block.scopes[EffectScopeObject]) {
            capacity = std::min(capacity, binding.elementCount);
        }
        record.capacity[instance][slot] = static_cast<int8_t>(std::max(capacity, 0));
    }
}

void reportRenderStats()
{
    // The previously selected value group is restored afterwards.
    int32_t previous = Profiler::selectValueGroup("render");
    if (Profiler::isValueGroupShown(Profiler::currentValueGroup())) {
        Profiler::reportValue("dips/f", static_cast<float>(renderStats.drawCalls));
        Profiler::reportValue("tris/f", static_cast<float>(renderStats.primitives));
        Profiler::reportValue("techs/f", static_cast<float>(renderStats.passes));
        Profiler::reportValue("vp/f", static_cast<float>(renderStats.streamSources));
        Profiler::reportValue("ip/f", static_cast<float>(renderStats.indexBuffers));
    }
    // Counters are zeroed even when the group is hidden, so each report covers only the time since
    // the previous call.
    renderStats = RenderStats {};
    Profiler::restoreValueGroup(previous);
}
