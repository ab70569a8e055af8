// The system-wide named mutex of a single-instance program, as a lock file
// "<name>.lock" in the current (game) folder. The lock lives with the open
// file: it goes when its owner releases it or dies, so a crashed game never
// keeps the next one from starting. The file itself stays.
#pragma once

#include "platform/FileOS.h"

#include <string>

namespace platform {

struct NamedMutex {
    FileHandle handle = invalidFileHandle;
    // Another live process holds the mutex.
    bool alreadyExists = false;
};

// Takes the mutex when no other process holds it. When the lock file cannot
// be made at all, the mutex counts as free (the reason is in `error`).
NamedMutex createNamedMutex(const std::string& name, int* error = nullptr);
// Gives the mutex up; nothing for one this process does not hold.
void releaseNamedMutex(NamedMutex& mutex);

} // namespace platform
