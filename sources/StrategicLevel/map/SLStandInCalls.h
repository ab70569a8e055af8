// The journal of the stand-in managers: until the cities, persons, quests,
// events, main bar and battle manager are built for real, their stand-ins
// note every call the strategic level makes to them here, so the order of
// the daily chain and the per-step work can be seen. Fixed storage: noting a
// call never allocates. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace SLStandInCalls {

// Notes a call; the text must live as long as the process (a literal).
void record(const char* call);
// How often the call was noted since the last clear.
uint64_t count(std::string_view call);
// The last calls noted (at most the journal's 1024), oldest first.
std::vector<std::string> recent(size_t count);
void clear();

} // namespace SLStandInCalls
