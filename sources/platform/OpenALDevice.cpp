/*
 * Reference-counts one OpenAL device and context under a mutex. The first successful acquire opens
 * both, later ones only count, and the release that brings the count to zero destroys them. A
 * failed first acquire leaves the count at zero, so the next call tries again.
 */
#include "platform/OpenALDevice.h"

#include "platform/LogSink.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <mutex>

namespace platform::openal {
namespace {

struct SharedDevice {
    std::mutex lock;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    int users = 0;
};

SharedDevice& shared()
{
    // A function-local static is built on first use, thread-safely, whatever the order of static
    // initialisation.
    static SharedDevice instance;
    return instance;
}

} // namespace

bool acquireContext()
{
    SharedDevice& s = shared();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.users > 0) {
        ++s.users;
        return true;
    }
    s.device = alcOpenDevice(nullptr);
    if (s.device == nullptr) {
        platform::logWarning("OpenAL: no sound device could be opened; the game runs silent");
        return false;
    }
    s.context = alcCreateContext(s.device, nullptr);
    // alcMakeContextCurrent is tried only when the context exists; either failure unwinds
    // everything made so far.
    if (s.context == nullptr || alcMakeContextCurrent(s.context) == ALC_FALSE) {
        platform::logWarning("OpenAL: no context on device \"%s\" (error 0x%x)",
            alcGetString(s.device, ALC_DEVICE_SPECIFIER), alcGetError(s.device));
        if (s.context != nullptr) {
            alcDestroyContext(s.context);
            s.context = nullptr;
        }
        alcCloseDevice(s.device);
        s.device = nullptr;
        return false;
    }
    s.users = 1;
    return true;
}

void releaseContext()
{
    SharedDevice& s = shared();
    std::lock_guard<std::mutex> guard(s.lock);
    // A release with no users is ignored instead of driving the count negative.
    if (s.users == 0 || --s.users > 0) {
        return;
    }
    // The context is made non-current before it is destroyed.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(s.context);
    alcCloseDevice(s.device);
    s.context = nullptr;
    s.device = nullptr;
}

} // namespace platform::openal
