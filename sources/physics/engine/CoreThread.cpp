/*
 * Runs world steps on a worker thread: begin stores the step and signals the start event, the
 * worker's loop calls work and then signals the done event, and finish waits for that signal only
 * while busy is set.
 */
#include "physics/engine/CoreThread.h"

#include "physics/engine/World.h"

#include "foundation/log/Log.h"

#include <system_error>

namespace Phisics {

Thread::~Thread()
{
    if (handle.joinable()) {
        handle.join();
    }
}

bool Thread::start()
{
    try {
        handle = std::thread([this] { run(); });
    } catch (const std::system_error& error) {
        logWarning(
            "physics: the physics thread could not be started (%s); the world steps inline", error.what());
        return false;
    }
    // The thread's id, hashed and cut to 32 bits.
    threadId = static_cast<uint32_t>(std::hash<std::thread::id>()(handle.get_id()));
    return true;
}

int EventThread::run()
{
    if (stop) {
        return 1;
    }
    for (;;) {
        startEvent.wait();
        work();
        doneEvent.signal();
        if (stop) {
            break;
        }
    }
    return 1;
}

CoreThread::CoreThread(World* owner)
    : world(owner)
{
}

CoreThread::~CoreThread()
{
    if (!handle.joinable()) {
        return;
    }
    // Waits for any step still running; the start signal then wakes the worker for one more pass
    // of work, and the second finish waits for that pass's done signal.
    finish();
    stop = true;
    startEvent.signal();
    busy = true;
    std::this_thread::yield();
    finish();
    // The worker reads its flag once more after its last signal: wait for it
    // to end before its events go.
    handle.join();
}

bool CoreThread::work()
{
    // E.g. dt 1/60 in 2 substeps makes two steps of 1/120 each.
    const float h = dt / static_cast<float>(substeps);
    for (int32_t i = 0; i < substeps; ++i) {
        world->step(h);
    }
    return true;
}

void CoreThread::begin(float stepDt, int32_t stepSubsteps)
{
    dt = stepDt;
    substeps = stepSubsteps;
    startEvent.signal();
    busy = true;
}

void CoreThread::finish()
{
    if (busy) {
        doneEvent.wait();
        busy = false;
    }
}

} // namespace Phisics
