// The profiler script functions over the command debugger's profiling
// records: "log_profiler_info" and "reset_profiler_info", entered by the
// registration catalogue. Both take no arguments (extra ones are ignored) and
// give no results. Main thread only.
#pragma once

#include <vector>

struct lua_State;
struct CmdProfileRecord;

// "log_profiler_info": puts a list of the records in use through
// orderProfileRecords and discards it. Nothing is written; it has no visible
// effect.
int logProfilerInfo(lua_State* L);
// "reset_profiler_info": the debugger's number of records in use and its
// running counter become 0. The records themselves stay as they are.
int resetProfilerInfo(lua_State* L);

// The orders "log_profiler_info" applies, one after the other, each keeping
// the order of equal records: by call count, by total time, by average time
// per call (0 for a record never called), each largest first, and last by
// name. Times that are not numbers count as the smallest.
void orderProfileRecords(std::vector<const CmdProfileRecord*>& records);
