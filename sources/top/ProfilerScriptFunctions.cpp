// The profiler script functions of the command framework.
#include "top/ProfilerScriptFunctions.h"

#include "autotests/CmdDebugger.h"

#include <algorithm>
#include <cmath>

namespace {

// Larger first; a time that is not a number goes after every number, so the
// order stays strict and weak whatever the records hold.
bool largerFirst(float left, float right)
{
    if (std::isnan(left)) {
        return false;
    }
    if (std::isnan(right)) {
        return true;
    }
    return left > right;
}

float averageTime(const CmdProfileRecord& record)
{
    return record.callCount == 0 ? 0.0f : record.totalTime / static_cast<float>(record.callCount);
}

} // namespace

void orderProfileRecords(std::vector<const CmdProfileRecord*>& records)
{
    using Record = const CmdProfileRecord*;
    std::stable_sort(records.begin(), records.end(),
        [](Record left, Record right) { return left->callCount > right->callCount; });
    std::stable_sort(records.begin(), records.end(),
        [](Record left, Record right) { return largerFirst(left->totalTime, right->totalTime); });
    std::stable_sort(records.begin(), records.end(),
        [](Record left, Record right) { return largerFirst(averageTime(*left), averageTime(*right)); });
    std::stable_sort(
        records.begin(), records.end(), [](Record left, Record right) { return left->name < right->name; });
}

int logProfilerInfo(lua_State* /*L*/)
{
    std::vector<const CmdProfileRecord*> records = CmdDebugger::instance().listProfileRecordsInUse();
    orderProfileRecords(records);
    return 0;
}

int resetProfilerInfo(lua_State* /*L*/)
{
    CmdDebugger& debugger = CmdDebugger::instance();
    debugger.setProfileRecordCount(0);
    debugger.setProfileCounter(0);
    return 0;
}
