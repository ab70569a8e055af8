// State dumps: components register a function that writes their state into
// a text file; the console command "dumpState <name>" runs it, writing
// "<name>Dump.txt" in the current folder. The vertex and index buffer pools
// register "vp" and "ip". Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace core {
class FileWriter;
}

using StateDumper = void (*)(core::FileWriter& writer);

// Slots of the registry.
constexpr uint32_t stateDumperSlots = 64;

// Appends a dumper under `name` (a text that lives as long as the program).
// False, with a log line, when all 64 slots are taken or an argument is null.
bool registerStateDumper(const char* name, StateDumper dumper);
// Forgets every dumper (start-up and tests).
void clearStateDumpers();
uint32_t getStateDumperCount();

// The "dumpState" command: runs every dumper registered under exactly this
// name (case counts), each into a fresh "<name>Dump.txt". The dumper runs
// even when the file cannot be made; its writes then fail. Returns how many
// dumpers ran.
uint32_t dumpState(const std::string& name);
