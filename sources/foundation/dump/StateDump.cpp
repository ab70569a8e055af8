/*
 * Holds up to 64 named dumper functions in a fixed array, filled in registration order. dumpState
 * runs each one whose name matches, and each writes through its own FileWriter.
 */
#include "foundation/dump/StateDump.h"

#include "foundation/files/FileWriter.h"
#include "foundation/log/Log.h"
#include "foundation/text/NumberFormat.h"

namespace {

struct DumperSlot {
    const char* name;
    StateDumper dumper;
};

// Zero-initialised before any constructor runs, so registrations made during
// static initialisation are never lost.
DumperSlot g_slots[stateDumperSlots];
uint32_t g_count = 0;

} // namespace

bool registerStateDumper(const char* name, StateDumper dumper)
{
    if (name == nullptr || dumper == nullptr) {
        logError("dumpState: refused a dumper without a name or a function");
        return false;
    }
    if (g_count >= stateDumperSlots) {
        logError("dumpState: no slot left for the dumper '%s' (%u in use)", name, g_count);
        return false;
    }
    g_slots[g_count++] = DumperSlot { name, dumper };
    return true;
}

void clearStateDumpers()
{
    // Only the count is reset; later registrations overwrite the old slots.
    g_count = 0;
}

uint32_t getStateDumperCount()
{
    return g_count;
}

uint32_t dumpState(const std::string& name)
{
    uint32_t ran = 0;
    for (uint32_t i = 0; i < g_count; ++i) {
        // The names are compared by content. Because open cuts the file, a later dumper with the
        // same name replaces the earlier dumper's output.
        if (name != g_slots[i].name) {
            continue;
        }
        core::FileWriter writer;
        writer.open(crtFormat("%s%s", g_slots[i].name, "Dump.txt"));
        g_slots[i].dumper(writer);
        writer.close();
        ++ran;
    }
    return ran;
}
