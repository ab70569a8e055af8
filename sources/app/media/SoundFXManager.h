// The sound-effect player: WAV sounds played through DirectSound with a 3D
// listener that follows the camera.
//
// Each playing sound holds one slot of a fixed table (50 slots unless the
// media configuration says otherwise); the slot number is the handle callers
// keep to move, re-volume or stop the sound. The table never grows past its
// limit: a new sound is refused, takes over a playing instance of itself, or
// evicts a less important sound, judged by priority (GUI sounds 100, world
// sounds 1), distance from the listener and age. Positional sounds beyond the
// critical distance are neither started nor kept. Every index argument is
// checked: a negative one, one past the table or an empty slot makes an
// operation do nothing and return -1, false or null. 3D changes are deferred
// and committed once per main-loop pass by the media centre. Main thread only.
#pragma once

#include "app/media/WaveData.h"
#include "foundation/SharedPtr.h"
#include "foundation/math/Vector3.h"
#include "platform/sound/DirectSound.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class SoundFXManager;

// One playing or halted sound.
class SoundFXSlot {
public:
    // A slot for the sound `name` (a sound-cache key) with its buffer filled
    // from the wave; without a wave, or when the buffer cannot be made,
    // queried for 3D or filled, the slot has no buffer and is discarded.
    SoundFXSlot(const std::string& name, int index, uint16_t priority, SoundFXManager* manager,
        const Vector3& position, bool loop, bool positional);
    // Takes over `from`'s buffers as they play, at a new index and position;
    // `from` keeps no buffer and is freed by the second recycle pass.
    SoundFXSlot(SoundFXSlot& from, int index, uint16_t priority, const Vector3& position);
    ~SoundFXSlot();
    SoundFXSlot(const SoundFXSlot&) = delete;
    SoundFXSlot& operator=(const SoundFXSlot&) = delete;

    // Master 0..100, volume 0..1 (clamped and kept); applied in whole decibels.
    void setVolume(int master, float volume);
    // Not halted, with a buffer that reports playing.
    bool isPlaying() const;
    // The play cursor as a fraction of the wave; -1 when it cannot be read.
    float playedFraction() const;
    // Plays from where the buffer stands, looping when the slot loops; the
    // start time becomes now.
    bool start();

    IDirectSound8* device;
    IDirectSoundBuffer* buffer = nullptr;
    // Positional sounds only.
    IDirectSound3DBuffer* buffer3D = nullptr;
    SharedPtr<WaveData> wave;
    std::string name;
    bool loop;
    // From the listener; 0 for sounds that are not positional.
    float distance = 0.0f;
    // Tick count in milliseconds at the last start.
    uint32_t startTime = 0;
    Vector3 position;
    uint16_t priority;
    int index;
    // Recycle passes left before the slot is freed; -1 for none.
    int releaseCountdown = -1;
    bool halted = false;
    float volume = 1.0f;
};

class SoundFXManager {
public:
    // Priorities of the media centre's sounds.
    static constexpr uint16_t kGuiPriority = 100;
    static constexpr uint16_t kWorldPriority = 1;

    // The table's limit; reads the critical distance ("SoundFX.CriticalDistance"
    // of the media configuration, 2000 when absent).
    explicit SoundFXManager(int slotLimit);
    // Frees every slot and releases the listener and the device.
    ~SoundFXManager();
    SoundFXManager(const SoundFXManager&) = delete;
    SoundFXManager& operator=(const SoundFXManager&) = delete;

    // Opens DirectSound, sizes the table and makes the listener; false (with
    // a log line) when the device, its cooperative level or the listener
    // cannot be had.
    bool init();

    // The slot index of the new sound, or -1 when it is not played. Unless
    // enabled only looping sounds start.
    int play(const std::string& name, const Vector3& position, bool loop, uint16_t priority, bool positional,
        float volume);
    // Halts the slot; with `release` frees it at once (delay 0) or after
    // `delay` recycle passes.
    void stop(int index, bool release, int delay);
    void haltSlot(int index);
    SoundFXSlot* getSlot(int index) const;
    bool setSoundPosition(const Vector3& position, int index);
    // A negative volume keeps the master volume; others are capped at 100.
    void setMasterVolume(int volume);
    void setSoundVolume(int index, float volume);
    void setListenerPosition(const Vector3& position);
    void setListenerOrientation(const Vector3& top, const Vector3& front);
    // Stops the positional sounds (a game pause); looping ones resume later.
    void pauseAll();
    void disableAll();
    void resumeAll();
    // Frees finished, halted and out-of-range slots and counts down releases.
    void recycle();
    // The least important positional slot (optionally among non-looping
    // ones); null when there is none.
    SoundFXSlot* chooseVictim(const std::vector<SoundFXSlot*>& slots, bool nonLoopingOnly) const;
    // The index of the playing instance a new positional sound may take over, or -1.
    int chooseReplacement(const std::vector<SoundFXSlot*>& instances, const Vector3& position,
        uint16_t priority, bool loop) const;
    // The slots that play `name` now, in table order.
    std::vector<SoundFXSlot*> collectInstances(const std::string& name) const;
    int findFreeSlot();
    void primePrimaryBuffer();
    bool createListener();

    // The cached wave of the key, read on first use; null when it cannot be had.
    static SharedPtr<WaveData> loadWave(const SharedPtr<WaveCache>& cache, const std::string& key);

    float distanceFromListener(const Vector3& position) const;

    SharedPtr<WaveCache> waveCache;
    IDirectSound8* device = nullptr;
    IDirectSound3DListener* listener = nullptr;
    bool enabled = false;
    int masterVolume = 100;
    Vector3 listenerPosition;
    // Index = sound handle; null entries are free.
    std::vector<std::unique_ptr<SoundFXSlot>> slots;
    int slotLimit;
    float criticalDistance;
    // The least difference in distance that lets a sound replace an
    // equal-priority instance of itself.
    float replacementStep = 100.0f;

private:
    std::vector<SoundFXSlot*> allSlots() const;
    void recomputeDistance(SoundFXSlot& slot) const;
};
