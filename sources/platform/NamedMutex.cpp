/*
 * Implements the named mutex as a lock file: it opens the existing file, creates it when missing,
 * and treats EBUSY as another live holder.
 */
#include "platform/NamedMutex.h"

#include <cerrno>

namespace platform {

NamedMutex createNamedMutex(const std::string& name, int* error)
{
    NamedMutex mutex;
    int openError = 0;
    // Opening for write, unlike creating, never cuts a file another process holds.
    mutex.handle = openFile(name + ".lock", FileOpenMode::readWrite, true, &openError);
    // Only a missing file (ENOENT) leads to creating it; any other error keeps the handle invalid.
    if (mutex.handle == invalidFileHandle && openError == ENOENT) {
        mutex.handle = openFile(name + ".lock", FileOpenMode::create, true, &openError);
    }
    // Any failure other than EBUSY leaves alreadyExists false, so the mutex counts as free.
    mutex.alreadyExists = mutex.handle == invalidFileHandle && openError == EBUSY;
    if (error != nullptr) {
        *error = openError;
    }
    return mutex;
}

void releaseNamedMutex(NamedMutex& mutex)
{
    if (mutex.handle != invalidFileHandle) {
        closeFile(mutex.handle);
        mutex.handle = invalidFileHandle;
    }
}

} // namespace platform
