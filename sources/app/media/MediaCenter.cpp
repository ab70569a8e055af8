/*
 * Owns the music, the video player and the sound-effect manager, and routes game requests to them.
 * update ties them together on each pass: while a video plays the music is stopped and marked
 * interrupted, and it resumes from the current track once the video ends. On the same pass the
 * effect manager frees finished slots and commits the 3D settings that its calls queue as
 * deferred. Effect calls return -1 whenever the effect manager is absent or disabled.
 */
#include "app/media/MediaCenter.h"

#include "app/media/BackgroundMusic.h"
#include "app/media/MediaHost.h"
#include "app/media/SoundFXManager.h"
#include "app/video/VideoPlayer.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "platform/FileOS.h"

#include <algorithm>

#include <vector>

namespace {

// Where the sounds of results are described in the game parameters, searched in this order.
const char* const kResultSoundGroups[] = { "StrategicCityBuildings", "PersonSkills", "Quests" };
constexpr float kResultSoundVolume = 0.25f;

} // namespace

MediaCenter::MediaCenter()
{
    videoPlayer = std::make_unique<VideoPlayer>();
    music = std::make_unique<BackgroundMusic>();
    // The value is read through the media host, so setMediaHost must have run before this
    // constructor.
    const Attr::AttributeHandle& node = Attr::findPath(mediaHost().mediaConfig, "SoundFX.MaxCountBuffers");
    int slotLimit = Attr::getIntegerValue(node, kDefaultSlotLimit);
    // A count of zero or less falls back to 50 with a warning; a larger count can still be cut by
    // init to the hardware's 3D buffer count.
    if (slotLimit < 1) {
        logWarning("Sound: \"SoundFX.MaxCountBuffers\" is %d; %d sound slots are used", slotLimit,
            kDefaultSlotLimit);
        slotLimit = kDefaultSlotLimit;
    }
    soundFX = std::make_unique<SoundFXManager>(slotLimit);
    // A failed init leaves soundFX empty, and areEffectsOn and every effect call check for that.
    if (!soundFX->init()) {
        soundFX.reset();
    }
}

MediaCenter::~MediaCenter()
{
    soundFX.reset();
    videoPlayer.reset();
    music.reset();
}

bool MediaCenter::updateVideo()
{
    return videoPlayer->update();
}

bool MediaCenter::isVideoPlaying() const
{
    return videoPlayer->isPlaying();
}

bool MediaCenter::playVideo(const std::string& path)
{
    videoPlayer->play({ path });
    return true;
}

bool MediaCenter::playVideoClips(const Attr::AttributeHandle& node)
{
    struct Clip {
        int32_t order;
        std::string path;
    };
    std::vector<Clip> clips;
    for (auto child = Attr::childrenBegin(node); child != Attr::childrenEnd(node); ++child) {
        const std::string path = Attr::getStringValue(Attr::findChild(child->second, "Path"), "");
        // A clip with no Path, or whose file is missing, is skipped with a log naming the child
        // and takes no place in the order.
        if (path.empty() || !platform::pathExists(path)) {
            logWarning(
                "Video: start-up clip \"%s\" (%s) is missing; skipped", path.c_str(), child->first.c_str());
            continue;
        }
        clips.push_back({ Attr::getIntegerValue(Attr::findChild(child->second, "Order"), 0), path });
    }
    // Example: children A (Order 2), B (no Order, so 0) and C (Order 2) play as B, A, C, because
    // stable_sort keeps A before C.
    std::stable_sort(
        clips.begin(), clips.end(), [](const Clip& a, const Clip& b) { return a.order < b.order; });
    std::vector<std::string> paths;
    for (const Clip& clip : clips) {
        paths.push_back(clip.path);
    }
    videoPlayer->play(paths);
    return true;
}

void MediaCenter::skipVideo()
{
    // If openNext fails, no queued clip is left, so playback ends.
    if (videoPlayer->isPlaying() && !videoPlayer->openNext()) {
        videoPlayer->stop();
    }
}

void MediaCenter::update()
{
    // The music is stopped on every pass of a video; musicInterrupted records that a video, not a
    // screen, silenced it.
    if (updateVideo()) {
        music->stop();
        musicInterrupted = true;
    } else if (musicInterrupted) {
        // The stopped stream no longer plays, so startTrack(false) reopens the current track from
        // its beginning and keeps the fade level.
        music->startTrack(false);
        musicInterrupted = false;
    }
    // The music is pumped on video passes too; its state is stopped then, so its update returns at
    // once.
    music->update();
    if (areEffectsOn()) {
        // recycle frees finished and out-of-range slots, and the commit applies the deferred 3D
        // positions and orientation set during the pass.
        soundFX->recycle();
        if (soundFX->listener != nullptr) {
            soundFX->listener->CommitDeferredSettings();
        }
    }
}

bool MediaCenter::areEffectsOn() const
{
    return soundFX && soundFX->enabled;
}

int MediaCenter::playGuiSound(const std::string& name, bool loop, float volume)
{
    const std::string path = resolveSoundFXPath(name);
    // The key is resolved before the effects check, so the host is asked even while effects are
    // off.
    if (path.empty() || !areEffectsOn()) {
        return -1;
    }
    // The sound is not positional: the origin is passed and no 3D buffer is made, so the critical
    // distance does not apply.
    return soundFX->play(path, Vector3(), loop, SoundFXManager::kGuiPriority, false, volume);
}

int MediaCenter::play3DSound(const std::string& path, const Vector3& position, bool loop, float volume)
{
    if (path.empty() || !areEffectsOn()) {
        return -1;
    }
    return soundFX->play(path, position, loop, SoundFXManager::kWorldPriority, true, volume);
}

int MediaCenter::playSound(const std::string& path, bool loop, uint16_t priority, float volume)
{
    if (path.empty() || !areEffectsOn()) {
        return -1;
    }
    return soundFX->play(path, Vector3(), loop, priority, false, volume);
}

void MediaCenter::playResultSound(const std::string& name, bool success)
{
    // The first group that knows the name decides, and a node without the wanted key plays the
    // "EmptySound" key instead of searching further. If no group knows the name, nothing plays.
    for (const char* group : kResultSoundGroups) {
        const Attr::AttributeHandle& node
            = Attr::findPath(mediaHost().gameParams, std::string(group) + "." + name);
        if (!node) {
            continue;
        }
        const std::string sound = Attr::getStringValue(
            Attr::findChild(node, success ? "SoundSuccess" : "SoundFailure"), "EmptySound");
        playGuiSound(sound, false, kResultSoundVolume);
        return;
    }
}

void MediaCenter::stopSound(int index)
{
    SoundFXSlot* slot = soundFX ? soundFX->getSlot(index) : nullptr;
    if (slot == nullptr) {
        return;
    }
    if (slot->halted || !slot->loop) {
        // Halted or one-shot slots are released at once with delay 0, so their index is free
        // immediately.
        soundFX->stop(index, true, 0);
        return;
    }
    // Played once more without looping, it ends with its sample.
    if (slot->buffer != nullptr) {
        slot->buffer->Play(0, 0, 0);
    }
    // With loop cleared, a recycle after the buffer stops frees the slot, as it does for any
    // finished one-shot.
    slot->loop = false;
}

bool MediaCenter::isSoundPlaying(int index) const
{
    const SoundFXSlot* slot = soundFX ? soundFX->getSlot(index) : nullptr;
    // A halted slot reads as not playing even if its buffer still runs.
    return slot != nullptr && slot->isPlaying();
}

void MediaCenter::setSoundFXEnabled(bool on)
{
    if (!soundFX) {
        return;
    }
    if (on && !soundFX->enabled) {
        // recycle runs first, so the one-shots halted by disableAll (halted reads as not playing)
        // and positional loops beyond the critical distance are freed. resumeAll then restarts
        // what is left, so only looping sounds come back.
        soundFX->recycle();
        soundFX->resumeAll();
        // The primary format and full primary volume are set again.
        soundFX->primePrimaryBuffer();
        soundFX->enabled = true;
    } else if (!on && soundFX->enabled) {
        // Every slot is halted but kept. While effects are off, update no longer recycles them.
        soundFX->disableAll();
        soundFX->enabled = false;
    }
}

int MediaCenter::setPlaylist(const Attr::AttributeHandle& node)
{
    music->clearTracks();
    std::vector<std::string> paths;
    for (auto child = Attr::childrenBegin(node); child != Attr::childrenEnd(node); ++child) {
        // Each child's text value is one path, kept in child order.
        paths.push_back(child->second->toString());
    }
    music->setTracks(paths);
    return static_cast<int>(paths.size());
}
