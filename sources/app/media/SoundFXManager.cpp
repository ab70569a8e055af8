/*
 * Plays short sound effects as DirectSound secondary buffers, one per slot of a table whose index
 * is the handle returned to callers. play loads the wave through a shared cache and applies the
 * limits on instances of one sound. It may then evict or move an existing slot before building a
 * SoundFXSlot that copies the samples into its buffer and starts it. recycle, run on each pass by
 * the media centre, frees slots that finished, fell beyond the critical distance or ran out their
 * release countdown. 3D settings are deferred and take effect only when the listener commits them.
 */
#include "app/media/SoundFXManager.h"

#include "app/media/MediaCenter.h"
#include "app/media/MediaHost.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "platform/Clock.h"
#include "platform/FileOS.h"
#include "render/device/CD3DDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace {

constexpr float kDefaultCriticalDistance = 2000.0f;
// The listener must move this far before the slots' distances are worked out again.
constexpr float kListenerMoveThreshold = 10.0f;
// At most this many instances of one positional sound play at once; a
// further one moves one of them instead.
constexpr size_t kMaxPositionalInstances = 3;
// Instances nearer than this much farther than a new sound may refuse it.
constexpr float kInstanceDistanceWindow = 500.0f;
// An instance younger than this (fraction played, or milliseconds) refuses
// a new instance of itself: the same click twice in a row is heard once.
constexpr float kFreshFraction = 0.05f;
constexpr float kFreshFractionPositional = 0.2f;
constexpr uint32_t kFreshAgeMs = 50;
constexpr uint32_t kFreshAgePositionalMs = 200;
// Recycle passes after which a replaced instance is freed.
constexpr int kReplacedReleaseDelay = 2;

template <class T> void releaseInterface(T*& object)
{
    // The pointer is set to null after release, so a second call or an empty pointer does nothing.
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

} // namespace

SoundFXSlot::SoundFXSlot(const std::string& soundName, int slotIndex, uint16_t slotPriority,
    SoundFXManager* manager, const Vector3& soundPosition, bool looping, bool positional)
    : device(manager != nullptr ? manager->device : nullptr)
    , name(soundName)
    , loop(looping)
    , priority(slotPriority)
    , index(slotIndex)
{
    // Any failure below leaves buffer null or released, and play checks for that and gives up.
    if (manager == nullptr || !manager->waveCache || name.empty() || device == nullptr) {
        return;
    }
    // The wave is normally found in the cache, because play loads it before building a slot.
    wave = SoundFXManager::loadWave(manager->waveCache, name);
    if (!wave) {
        return;
    }
    DSBUFFERDESC description {};
    description.dwSize = sizeof(DSBUFFERDESC);
    // The buffer holds the whole sound and is sized to the wave data.
    description.dwBufferBytes = wave->dataSize;
    description.lpwfxFormat = &wave->format;
    description.dwFlags = DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY
        | (positional ? DSBCAPS_CTRL3D : 0);
    const MediaCenter* centre = MediaCenter::getInstance();
    // With hardware acceleration a sound-card buffer is tried first. If that fails, the location
    // flag is dropped and the creation below is retried with no location flag.
    if (centre != nullptr && centre->hardwareAcceleration) {
        description.dwFlags |= DSBCAPS_LOCHARDWARE;
        if (FAILED(device->CreateSoundBuffer(&description, &buffer, nullptr))) {
            buffer = nullptr;
            description.dwFlags &= ~DSBCAPS_LOCHARDWARE;
        }
    } else {
        description.dwFlags |= DSBCAPS_LOCSOFTWARE;
    }
    if (buffer == nullptr && FAILED(device->CreateSoundBuffer(&description, &buffer, nullptr))) {
        buffer = nullptr;
        return;
    }

    if (positional) {
        void* view = nullptr;
        if (FAILED(buffer->QueryInterface(IID_IDirectSound3DBuffer, &view))) {
            releaseInterface(buffer);
            return;
        }
        buffer3D = static_cast<IDirectSound3DBuffer*>(view);
        // The minimum and maximum distances come from the media centre when it exists, and
        // otherwise are 600 and 5000.
        buffer3D->SetMaxDistance(
            centre != nullptr ? centre->maxDistance3D : MediaCenter::kMaxDistance3D, DS3D_DEFERRED);
        buffer3D->SetMinDistance(
            centre != nullptr ? centre->minDistance3D : MediaCenter::kMinDistance3D, DS3D_DEFERRED);
        // The distance is measured from the listener's last set position and feeds the importance
        // and freshness rules of play.
        distance = manager->distanceFromListener(soundPosition);
    }

    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD bytes1 = 0;
    DWORD bytes2 = 0;
    // The whole buffer is locked at once, and the second part is copied only when Lock splits it.
    if (FAILED(buffer->Lock(0, wave->dataSize, &part1, &bytes1, &part2, &bytes2, 0))) {
        releaseInterface(buffer);
        return;
    }
    std::memcpy(part1, wave->samples.data(), bytes1);
    if (part2 != nullptr) {
        std::memcpy(part2, wave->samples.data() + bytes1, bytes2);
    }
    if (FAILED(buffer->Unlock(part1, bytes1, part2, bytes2))) {
        releaseInterface(buffer);
        return;
    }
    // Only a 3D buffer is given a position and remembers it.
    if (buffer3D != nullptr) {
        buffer3D->SetPosition(soundPosition.x, soundPosition.y, soundPosition.z, DS3D_DEFERRED);
        position = soundPosition;
    }
}

// Moves the playing voice of `from` into a new slot with another index, priority and position,
// without restarting it.
SoundFXSlot::SoundFXSlot(
    SoundFXSlot& from, int slotIndex, uint16_t slotPriority, const Vector3& soundPosition)
    : device(from.device)
    , buffer(from.buffer)
    , buffer3D(from.buffer3D)
    , wave(from.wave)
    , name(from.name)
    , loop(from.loop)
    // The voice goes on playing from where it is, so its age goes on too.
    , startTime(from.startTime)
    , priority(slotPriority)
    , index(slotIndex)
{
    // The old slot keeps no interfaces, so destroying it releases nothing the new slot uses.
    // Because it is halted it reads as not playing, so recycle frees a one-shot on its next pass
    // and a looping one after two passes.
    from.buffer = nullptr;
    from.buffer3D = nullptr;
    from.releaseCountdown = kReplacedReleaseDelay;
    from.halted = true;
    // distance is not updated here; recycle recomputes it while the moved 3D slot plays.
    position = soundPosition;
    if (buffer3D != nullptr) {
        buffer3D->SetPosition(soundPosition.x, soundPosition.y, soundPosition.z, DS3D_DEFERRED);
    }
}

SoundFXSlot::~SoundFXSlot()
{
    // The 3D interface is released before the buffer it was queried from.
    releaseInterface(buffer3D);
    releaseInterface(buffer);
}

void SoundFXSlot::setVolume(int master, float newVolume)
{
    // Without a buffer, the stored volume is left unchanged.
    if (buffer == nullptr) {
        return;
    }
    // Example: volume 0.5 at master 100 gives 50 percent, which is 20 log10(0.5) = -6.02 dB, cut
    // to -6 and sent as -600 hundredths. Percent 0 sends -10000. The product is truncated to a
    // whole percent first, so 0.25 at master 50 gives 12.
    volume = newVolume >= 0.0f ? std::min(newVolume, 1.0f) : 0.0f;
    const int percent = std::clamp(static_cast<int>(volume * static_cast<float>(master)), 0, 100);
    const double decibels = percent == 0 ? -100.0 : 20.0 * std::log10(percent * 0.01);
    // Whole decibels: the volume moves in steps of 1 dB.
    buffer->SetVolume(static_cast<LONG>(std::trunc(decibels)) * 100);
}

bool SoundFXSlot::isPlaying() const
{
    DWORD status = 0;
    // The halted flag outranks the buffer's status, so a slot stopped for reuse or disabled never
    // counts as playing.
    return !halted && buffer != nullptr && SUCCEEDED(buffer->GetStatus(&status))
        && (status & DSBSTATUS_PLAYING) != 0;
}

float SoundFXSlot::playedFraction() const
{
    // -1 means the position cannot be known, and play reads that as a freshly started instance.
    if (buffer == nullptr || !wave || wave->dataSize == 0) {
        return -1.0f;
    }
    DWORD playCursor = 0;
    DWORD writeCursor = 0;
    if (FAILED(buffer->GetCurrentPosition(&playCursor, &writeCursor))) {
        return -1.0f;
    }
    // Example: a play cursor of 8820 in an 88200-byte wave gives 0.1. A looping buffer's cursor
    // wraps, so the fraction starts over on each loop.
    return static_cast<float>(playCursor) / static_cast<float>(wave->dataSize);
}

bool SoundFXSlot::start()
{
    // startTime is set only on success, so a failed start keeps the old age.
    if (buffer == nullptr || FAILED(buffer->Play(0, 0, loop ? DSBPLAY_LOOPING : 0))) {
        return false;
    }
    startTime = platform::getTickCount();
    return true;
}

SoundFXManager::SoundFXManager(int limit)
    : waveCache(new WaveCache())
    , slotLimit(limit)
{
    // The critical distance is read once from the media host's configuration, and is 2000 when
    // absent.
    const Attr::AttributeHandle& node = Attr::findPath(mediaHost().mediaConfig, "SoundFX.CriticalDistance");
    criticalDistance = static_cast<float>(Attr::getFloatValue(node, kDefaultCriticalDistance));
}

SoundFXManager::~SoundFXManager()
{
    // Slots are released first, so every buffer goes before the listener and the device it belongs
    // to.
    slots.clear();
    releaseInterface(listener);
    releaseInterface(device);
}

bool SoundFXManager::init()
{
    // On failure no device is kept, and the media centre then deletes the manager.
    if (FAILED(DirectSoundCreate8(nullptr, &device, nullptr))) {
        device = nullptr;
        logWarning("Sound: the sound output cannot be started; no sound effects");
        return false;
    }
    DSCAPS caps {};
    caps.dwSize = sizeof(DSCAPS);
    int count = slotLimit;
    // Example: a limit of 50 on a card reporting 32 hardware 3D buffers gives 32 slots, while a
    // report of 0 leaves 50.
    if (SUCCEEDED(device->GetCaps(&caps)) && caps.dwMaxHw3DAllBuffers != 0
        && caps.dwMaxHw3DAllBuffers < static_cast<DWORD>(count)) {
        count = static_cast<int>(caps.dwMaxHw3DAllBuffers);
    }
    slots.clear();
    // All slots start empty, and the table is sized to its limit, so findFreeSlot does not need to
    // grow it afterwards.
    slots.resize(static_cast<size_t>(count));
    slotLimit = count;

    // DSSCL_PRIORITY lets primePrimaryBuffer set the primary format. The listener is created only
    // if none exists yet.
    if (FAILED(device->SetCooperativeLevel(renderWindow, DSSCL_PRIORITY))
        || (listener == nullptr && !createListener())) {
        logWarning("Sound: the sound output cannot be set up; no sound effects");
        // The device is released but the slot table keeps its size; the false result makes the
        // media centre drop the manager.
        releaseInterface(device);
        return false;
    }
    primePrimaryBuffer();
    setListenerPosition(Vector3());
    return true;
}

bool SoundFXManager::createListener()
{
    DSBUFFERDESC description {};
    description.dwSize = sizeof(DSBUFFERDESC);
    // The listener interface is reached through a primary buffer with 3D control.
    description.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    IDirectSoundBuffer* primary = nullptr;
    if (FAILED(device->CreateSoundBuffer(&description, &primary, nullptr))) {
        return false;
    }
    void* found = nullptr;
    const HRESULT result = primary->QueryInterface(IID_IDirectSound3DListener, &found);
    // The primary buffer's reference is dropped here, while the listener returned by
    // QueryInterface holds its own.
    primary->Release();
    if (FAILED(result)) {
        return false;
    }
    listener = static_cast<IDirectSound3DListener*>(found);
    return true;
}

void SoundFXManager::primePrimaryBuffer()
{
    DSBUFFERDESC description {};
    description.dwSize = sizeof(DSBUFFERDESC);
    description.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME;
    IDirectSoundBuffer* primary = nullptr;
    if (device == nullptr || FAILED(device->CreateSoundBuffer(&description, &primary, nullptr))) {
        return;
    }
    // 16-bit stereo at 44100 Hz.
    const WAVEFORMATEX format { WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0 };
    primary->SetFormat(&format);
    primary->SetVolume(DSBVOLUME_MAX);
    primary->Release();
}

SharedPtr<WaveData> SoundFXManager::loadWave(const SharedPtr<WaveCache>& cache, const std::string& key)
{
    if (!cache) {
        return SharedPtr<WaveData>();
    }
    // A key is loaded from disk once, and later calls share the same WaveData.
    if (auto found = cache->find(key); found != cache->end()) {
        return found->second;
    }
    const std::string path = waveFileName(key);
    if (!platform::pathExists(path)) {
        return SharedPtr<WaveData>();
    }
    SharedPtr<WaveData> record(new WaveData());
    // A missing or unreadable file is not cached, so each later call tries the disk again.
    if (!readWaveFile(path, *record)) {
        return SharedPtr<WaveData>();
    }
    (*cache)[key] = record;
    return record;
}

float SoundFXManager::distanceFromListener(const Vector3& position) const
{
    // This is the straight-line distance to the last position given to setListenerPosition, which
    // is the origin after init.
    return (position - listenerPosition).length();
}

void SoundFXManager::recomputeDistance(SoundFXSlot& slot) const
{
    // Non-positional slots keep their distance unchanged.
    if (slot.buffer3D != nullptr) {
        slot.distance = distanceFromListener(slot.position);
    }
}

std::vector<SoundFXSlot*> SoundFXManager::allSlots() const
{
    // The list includes null entries for empty slots, which chooseVictim skips.
    std::vector<SoundFXSlot*> all;
    all.reserve(slots.size());
    for (const std::unique_ptr<SoundFXSlot>& slot : slots) {
        all.push_back(slot.get());
    }
    return all;
}

SoundFXSlot* SoundFXManager::getSlot(int index) const
{
    // An empty slot also gives null.
    if (index < 0 || static_cast<size_t>(index) >= slots.size()) {
        return nullptr;
    }
    return slots[static_cast<size_t>(index)].get();
}

int SoundFXManager::findFreeSlot()
{
    // The lowest empty index is reused first, so a freed handle soon comes back.
    for (size_t i = 0; i < slots.size(); ++i) {
        if (!slots[i]) {
            return static_cast<int>(i);
        }
    }
    if (static_cast<int>(slots.size()) < slotLimit) {
        slots.emplace_back();
        return static_cast<int>(slots.size()) - 1;
    }
    return -1;
}

std::vector<SoundFXSlot*> SoundFXManager::collectInstances(const std::string& soundName) const
{
    std::vector<SoundFXSlot*> instances;
    for (const std::unique_ptr<SoundFXSlot>& slot : slots) {
        // Halted slots are left out because isPlaying is false for them. Table order is kept, so
        // front() is the instance with the lowest index.
        if (slot && slot->isPlaying() && slot->name == soundName) {
            instances.push_back(slot.get());
        }
    }
    return instances;
}

int SoundFXManager::play(const std::string& soundName, const Vector3& position, bool loop, uint16_t priority,
    bool positional, float volume)
{
    // Looping sounds pass this check even while effects are disabled.
    if (!enabled && !loop) {
        return -1;
    }
    // For non-positional sounds the origin is measured too; that distance only feeds the instance
    // window below.
    const float distance = distanceFromListener(position);
    if (positional && distance > criticalDistance) {
        return -1;
    }
    // Loading here makes a missing file fail before any slot is touched, and the slot constructor
    // then finds the wave in the cache.
    if (!loadWave(waveCache, soundName)) {
        return -1;
    }
    const std::vector<SoundFXSlot*> instances = collectInstances(soundName);

    // Once three instances of a positional sound are playing, no new voice is made. One instance
    // is moved into a new slot at the new position and priority, and its sound plays on from where
    // it was.
    if (positional && instances.size() >= kMaxPositionalInstances) {
        const int replaced = chooseReplacement(instances, position, priority, loop);
        if (replaced == -1) {
            return -1;
        }
        const int index = findFreeSlot();
        if (index == -1) {
            return -1;
        }
        SoundFXSlot& from = *slots[static_cast<size_t>(replaced)];
        // The new slot takes over the buffer of `from`, which is left halted and freed by recycle,
        // so its old index stops being a handle.
        slots[static_cast<size_t>(index)] = std::make_unique<SoundFXSlot>(from, index, priority, position);
        slots[static_cast<size_t>(index)]->setVolume(masterVolume, volume);
        return index;
    }

    int index = findFreeSlot();
    if (index == -1) {
        // When the table is full, a positional sound or a sound already playing is refused; any
        // other may evict the least important non-looping 3D slot.
        if (positional || !instances.empty()) {
            return -1;
        }
        SoundFXSlot* victim = chooseVictim(allSlots(), true);
        if (victim == nullptr) {
            return -1;
        }
        index = victim->index;
        // The victim is destroyed now, and its index is reused for the new sound.
        slots[static_cast<size_t>(index)].reset();
    }
    if (!instances.empty()) {
        // Example: a non-positional click replayed 30 ms after the last one is refused by the 50
        // ms rule.
        const float freshFraction = positional ? kFreshFractionPositional : kFreshFraction;
        const uint32_t freshAge = positional ? kFreshAgePositionalMs : kFreshAgeMs;
        const uint32_t now = platform::getTickCount();
        for (const SoundFXSlot* instance : instances) {
            // Instances of lower priority, or more than 500 units farther away than the new sound,
            // cannot refuse it. Example: an instance at 1800 against a new sound at 1200 is
            // skipped, since 600 > 500.
            if (instance->priority < priority || instance->distance - distance > kInstanceDistanceWindow) {
                continue;
            }
            // An instance whose play position cannot be read counts as just started.
            if (instance->playedFraction() < freshFraction || now - instance->startTime < freshAge) {
                return -1;
            }
        }
        if (!positional) {
            // A non-positional sound keeps one voice. A new instance needs at least the priority
            // of the lowest-index instance, which is then stopped and freed by recycle.
            if (priority < instances.front()->priority) {
                return -1;
            }
            stop(instances.front()->index, true, kReplacedReleaseDelay);
        }
    }
    auto slot = std::make_unique<SoundFXSlot>(soundName, index, priority, this, position, loop, positional);
    // Any failure in the slot constructor leaves it without a buffer, and the index stays empty.
    if (slot->buffer == nullptr) {
        return -1;
    }
    // The reference is taken before the move empties `slot`; the object itself stays where it is.
    SoundFXSlot& made = *slot;
    slots[static_cast<size_t>(index)] = std::move(slot);
    made.setVolume(masterVolume, volume);
    // A failed start still returns the index. The slot then reads as not playing, so recycle frees
    // it unless it loops.
    made.start();
    return index;
}

void SoundFXManager::haltSlot(int index)
{
    SoundFXSlot* slot = getSlot(index);
    // Empty slots, halted slots and looping slots that are not playing are skipped.
    if (slot == nullptr || slot->halted || (slot->loop && !slot->isPlaying())) {
        return;
    }
    slot->halted = true;
    if (slot->buffer != nullptr) {
        slot->buffer->Stop();
    }
}

void SoundFXManager::stop(int index, bool release, int delay)
{
    SoundFXSlot* slot = getSlot(index);
    if (slot == nullptr) {
        return;
    }
    haltSlot(index);
    // Without release, the slot stays in the table, halted, and its index still names it.
    if (!release) {
        return;
    }
    if (delay == 0) {
        slots[static_cast<size_t>(index)].reset();
    } else {
        // A halted one-shot no longer plays, so recycle frees it on its next pass; the countdown
        // only delays looping slots.
        slot->releaseCountdown = delay;
        slot->halted = true;
    }
}

bool SoundFXManager::setSoundPosition(const Vector3& position, int index)
{
    SoundFXSlot* slot = getSlot(index);
    // A halted slot refuses moves, while a non-3D slot accepts the call but ignores the position.
    if (slot == nullptr || slot->halted) {
        return false;
    }
    if (slot->buffer3D != nullptr) {
        slot->buffer3D->SetPosition(position.x, position.y, position.z, DS3D_DEFERRED);
        slot->position = position;
        recomputeDistance(*slot);
    }
    return true;
}

void SoundFXManager::setMasterVolume(int volume)
{
    // A negative volume keeps the master but still re-applies it, and a value above 100 is held to
    // 100.
    if (volume >= 0) {
        masterVolume = std::min(volume, 100);
    }
    for (const std::unique_ptr<SoundFXSlot>& slot : slots) {
        if (slot) {
            // Each slot keeps its own 0..1 volume, scaled by the new master.
            slot->setVolume(masterVolume, slot->volume);
        }
    }
}

void SoundFXManager::setSoundVolume(int index, float volume)
{
    if (SoundFXSlot* slot = getSlot(index)) {
        slot->setVolume(masterVolume, volume);
    }
}

void SoundFXManager::setListenerPosition(const Vector3& position)
{
    if (listener == nullptr) {
        return;
    }
    listener->SetPosition(position.x, position.y, position.z, DS3D_DEFERRED);
    // The move is measured before the stored position changes. A jump of more than 10 units
    // recomputes every 3D slot's distance now; smaller moves wait for recycle, which recomputes
    // live 3D slots on each pass.
    const bool moved = distanceFromListener(position) > kListenerMoveThreshold;
    listenerPosition = position;
    if (moved) {
        for (const std::unique_ptr<SoundFXSlot>& slot : slots) {
            if (slot) {
                recomputeDistance(*slot);
            }
        }
    }
}

void SoundFXManager::setListenerOrientation(const Vector3& top, const Vector3& front)
{
    if (listener != nullptr) {
        // DirectSound takes the front vector first and the top vector second, the reverse of this
        // method's parameters.
        listener->SetOrientation(front.x, front.y, front.z, top.x, top.y, top.z, DS3D_DEFERRED);
    }
}

void SoundFXManager::pauseAll()
{
    for (const std::unique_ptr<SoundFXSlot>& slot : slots) {
        if (slot && slot->buffer3D != nullptr && slot->buffer != nullptr) {
            // Only 3D buffers are stopped, and none is marked halted. A stopped one-shot reads as
            // not playing, so the next recycle frees it, while a looping one within the critical
            // distance stays.
            slot->buffer->Stop();
        }
    }
}

void SoundFXManager::disableAll()
{
    for (const std::unique_ptr<SoundFXSlot>& slot : slots) {
        if (slot) {
            // Slots stay in the table; setSoundFXEnabled brings them back through recycle and
            // resumeAll.
            slot->halted = true;
            if (slot->buffer != nullptr) {
                slot->buffer->Stop();
            }
        }
    }
}

// start is called on every slot, so looping ones resume with their looping flag. A slot whose
// buffer was handed on has none and stays halted.
void SoundFXManager::resumeAll()
{
    for (const std::unique_ptr<SoundFXSlot>& slot : slots) {
        // A sound that plays again is no longer halted, so it can be moved,
        // asked about and stopped as a playing one.
        if (slot && slot->start()) {
            slot->halted = false;
        }
    }
}

void SoundFXManager::recycle()
{
    for (size_t i = 0; i < slots.size(); ++i) {
        SoundFXSlot* slot = slots[i].get();
        if (slot == nullptr) {
            continue;
        }
        const int index = static_cast<int>(i);
        // Slots that still play, or loop, are kept unless their release countdown reaches 0 or,
        // for 3D ones, they are at or past the critical distance. Example: a looping 3D sound at
        // 2500 is freed with the default 2000.
        if (slot->isPlaying() || slot->loop) {
            // -1 means no countdown. stop and the moving constructor set it, and each pass counts
            // it down once.
            if (slot->releaseCountdown != -1 && --slot->releaseCountdown == 0) {
                haltSlot(index);
                slots[i].reset();
                continue;
            }
            if (slot->buffer3D == nullptr) {
                continue;
            }
            recomputeDistance(*slot);
            if (slot->distance < criticalDistance) {
                continue;
            }
        }
        // This frees, at once, a finished one-shot, a halted slot that does not loop, or a 3D slot
        // out of range.
        stop(index, true, 0);
    }
}

// Importance: a slot within the critical distance comes before one beyond
// it, then the higher priority, then the nearer one. A priority is worth
// nothing out of range, so an audible low-priority sound outranks a distant
// important one.
SoundFXSlot* SoundFXManager::chooseVictim(
    const std::vector<SoundFXSlot*>& candidates, bool nonLoopingOnly) const
{
    // Tuples compare field by field, and the smallest is the least important. Example: priority
    // 100 at 2500 gives (0, 100, -2500) and priority 1 at 300 gives (1, 1, -300), so the first
    // goes.
    auto importance = [this](const SoundFXSlot* slot) {
        return std::make_tuple(slot->distance > criticalDistance ? 0 : 1, slot->priority, -slot->distance);
    };
    SoundFXSlot* victim = nullptr;
    for (SoundFXSlot* slot : candidates) {
        // Non-3D slots are never chosen, so a table full of non-positional or looping sounds
        // refuses new ones.
        if (slot == nullptr || slot->buffer3D == nullptr || (nonLoopingOnly && slot->loop)) {
            continue;
        }
        // Among equally unimportant slots the last one in table order goes.
        if (victim == nullptr || importance(slot) <= importance(victim)) {
            victim = slot;
        }
    }
    return victim;
}

int SoundFXManager::chooseReplacement(
    const std::vector<SoundFXSlot*>& instances, const Vector3& position, uint16_t priority, bool loop) const
{
    // Looping instances may be moved too.
    const SoundFXSlot* victim = chooseVictim(instances, false);
    if (victim == nullptr) {
        return -1;
    }
    const float distance = distanceFromListener(position);
    const bool victimInRange = victim->distance < criticalDistance;
    // A lower priority yields to an in-range instance; any other difference in priority takes the
    // victim.
    if (priority < victim->priority && victimInRange) {
        return -1;
    }
    if (priority != victim->priority) {
        return victim->index;
    }
    // At equal priority, a sound farther away than an in-range victim is refused.
    if (distance > victim->distance && victimInRange) {
        return -1;
    }
    // A one-shot whose distance differs from the victim's by less than replacementStep is refused;
    // a looping sound is not.
    if (!loop && std::fabs(distance - victim->distance) < replacementStep) {
        return -1;
    }
    return victim->index;
}
