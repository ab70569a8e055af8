// The draw-call queue: objects drawn through effect collections are queued
// (a geometry binding and a material reference each), then flushed once per
// render pass: sorted so that equal effects, buffers and materials follow
// each other, each technique begun once per run, parameters sent only when
// they change, and runs of identical objects drawn with one hardware-
// instanced call. Single objects can be drawn at once (drawImmediate).
//
// The queue holds 4096 entries; one more is refused with a log line. The
// queue neither owns the bindings nor the references it points at: they
// must live until the flush. Main thread only.
#pragma once

#include "render/buffers/VertexPools.h"
#include "render/drawqueue/RenderStats.h"
#include "render/effects/EffectCollection.h"
#include "render/effects/EffectMaterial.h"

#include <cstdint>

struct DrawQueueEntry {
    GeometryBinding* geometry;
    EffectMaterialRef* material;
};

constexpr int32_t kDrawQueueCapacity = 4096;
constexpr int32_t kInstanceStreamVertices = 256;

extern DrawQueueEntry drawQueue[kDrawQueueCapacity];
extern int32_t drawQueueCount;

// Appends an entry; false (logged once per flush) when the queue is full.
bool queueDraw(GeometryBinding* geometry, EffectMaterialRef* material);
// Draws and empties the queue with the technique of the slot (0 to 2).
void flushDrawQueue(int32_t slot, bool sort);

// The immediate-draw state, filled by its caller before each drawImmediate.
extern EffectMaterialRef immediateMaterial;
extern GeometryBinding immediateGeometry;
// Draws the immediate-draw state with slot 0.
void drawImmediate();
// Engine shut-down: forgets the reference and releases the binding's blocks.
void clearImmediateDraw();

// Capacities per instance and technique slot of one collection's
// instancing twin ("<name>+INSTANCING").
struct InstancingRecord {
    EffectCollection* collection = nullptr; // loaded when first needed
    bool loadFailed = false;
    int8_t capacity[kMaxEffectInstances][kTechniqueSlotCount];
};

// Registers the instance-index format, fills its 256-vertex block and
// resets the instancing table (device-resource creation).
void createInstanceStream();
void releaseInstanceStream();
// The record of a collection slot 0 to 31 (null outside).
InstancingRecord* instancingRecord(int32_t collectionIndex);
// Fills the capacities of instance `instance` of `collection`.
void computeInstancingInfo(EffectCollection* collection, int32_t instance, InstancingRecord& record);
// The registry index of the instance-index format, -1 before creation.
int32_t instanceStreamFormat();

// Reports "dips/f", "tris/f", "techs/f", "vp/f" and "ip/f" to the profiler
// group "render" when it is on display, then zeroes the counters.
void reportRenderStats();
