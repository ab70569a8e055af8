/*
 * Keeps, in fixed arrays, the last 1024 noted call names in a ring and a count for each of up to
 * 64 distinct names. record feeds both, count and recent read them back, and clear resets
 * everything to a fresh journal.
 */
#include "StrategicLevel/map/SLStandInCalls.h"

#include <algorithm>
#include <array>

namespace {

constexpr size_t kJournalSize = 1024;
constexpr size_t kCallKinds = 64;

struct Journal {
    std::array<const char*, kJournalSize> ring {};
    uint64_t total = 0;
    std::array<const char*, kCallKinds> kinds {};
    std::array<uint64_t, kCallKinds> counts {};
    size_t kindCount = 0;
};

Journal& journal()
{
    static Journal instance;
    return instance;
}

} // namespace

namespace SLStandInCalls {

void record(const char* call)
{
    Journal& j = journal();
    j.ring[j.total % kJournalSize] = call;
    ++j.total;
    for (size_t i = 0; i < j.kindCount; ++i) {
        // Pointer equality catches the same literal cheaply; the text compare merges equal names
        // held at different addresses.
        if (j.kinds[i] == call || std::string_view(j.kinds[i]) == call) {
            ++j.counts[i];
            return;
        }
    }
    // Past 64 distinct names, a new name still enters the ring but gets no count, so count returns
    // 0 for it.
    if (j.kindCount < kCallKinds) {
        j.kinds[j.kindCount] = call;
        j.counts[j.kindCount++] = 1;
    }
}

uint64_t count(std::string_view call)
{
    const Journal& j = journal();
    for (size_t i = 0; i < j.kindCount; ++i) {
        if (call == j.kinds[i]) {
            return j.counts[i];
        }
    }
    return 0;
}

std::vector<std::string> recent(size_t count)
{
    const Journal& j = journal();
    const uint64_t available = std::min<uint64_t>(j.total, kJournalSize);
    const uint64_t wanted = std::min<uint64_t>(count, available);
    std::vector<std::string> calls;
    // With total 1030 and count 5, this reads entries 1025 to 1029, held in ring slots 1 to 5.
    for (uint64_t i = j.total - wanted; i < j.total; ++i) {
        calls.emplace_back(j.ring[i % kJournalSize]);
    }
    return calls;
}

void clear()
{
    journal() = Journal();
}

} // namespace SLStandInCalls
