// The physics worker: a thread that runs the world's steps between two
// automatically resetting events, started by the world's update and waited
// for at its next synchronisation. Nothing else is shared: the world's data
// is split so that each thread owns its half between two hand-offs.
#pragma once

#include "platform/AutoResetEvent.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace Phisics {

class World;

class Thread {
public:
    virtual int run() = 0;
    virtual ~Thread();

    // Starts the thread on `run`; false when the system refused.
    bool start();

    std::thread handle;
    uint32_t threadId = 0xFFFFFFFFu;
    bool unused = false;
};

class EventThread : public Thread {
public:
    int run() override;
    virtual bool work() = 0;

    AutoResetEvent startEvent;
    AutoResetEvent doneEvent;
    // Read by the worker after each pass while the game thread may set it.
    std::atomic<bool> stop { false };
    // Written by the game thread only.
    bool busy = false;
};

class CoreThread : public EventThread {
public:
    explicit CoreThread(World* owner);
    ~CoreThread() override;

    bool work() override;
    // Game thread: the step for dt in substeps.
    void begin(float stepDt, int32_t stepSubsteps);
    // Game thread: waits for the running step, if any.
    void finish();

    World* world;
    float dt = 0.0f;
    int32_t substeps = 0;
};

} // namespace Phisics
