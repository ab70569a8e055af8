// The process's one OpenAL Soft device and its context, shared by every
// sound stand-in: OpenAL has one current context per process, so all our
// sources must live in the same one.
//
// The first acquireContext opens the default device and makes a context on
// it current; the last releaseContext destroys both. Any thread may call
// them. Tests point OpenAL Soft at its null or wave-file output through
// ALSOFT_DRIVERS or ALSOFT_CONF.
#pragma once

namespace platform::openal {

// True when a context is current; false (logged) when the device or the
// context cannot be made, in which case nothing needs releasing.
[[nodiscard]] bool acquireContext();
// Gives back one successful acquireContext.
void releaseContext();

} // namespace platform::openal
