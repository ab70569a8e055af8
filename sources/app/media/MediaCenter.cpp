#include "app/media/MediaCenter.h"

#include "app/media/BackgroundMusic.h"
#include "app/media/MediaHost.h"
#include "app/media/SoundFXManager.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"

#include <vector>

namespace {

// Where the sounds of results are described in the game parameters, searched in this order.
const char* const kResultSoundGroups[] = { "StrategicCityBuildings", "PersonSkills", "Quests" };
constexpr float kResultSoundVolume = 0.25f;

} // namespace

MediaCenter::MediaCenter()
{
    music = std::make_unique<BackgroundMusic>();
    const Attr::AttributeHandle& node = Attr::findPath(mediaHost().mediaConfig, "SoundFX.MaxCountBuffers");
    int slotLimit = Attr::getIntegerValue(node, kDefaultSlotLimit);
    if (slotLimit < 1) {
        logWarning("Sound: \"SoundFX.MaxCountBuffers\" is %d; %d sound slots are used", slotLimit,
            kDefaultSlotLimit);
        slotLimit = kDefaultSlotLimit;
    }
    soundFX = std::make_unique<SoundFXManager>(slotLimit);
    if (!soundFX->init()) {
        soundFX.reset();
    }
}

MediaCenter::~MediaCenter()
{
    soundFX.reset();
    music.reset();
}

bool MediaCenter::updateVideo()
{
    // The video player joins the media centre here.
    return false;
}

bool MediaCenter::isVideoPlaying() const
{
    return false;
}

void MediaCenter::update()
{
    if (updateVideo()) {
        music->stop();
        musicInterrupted = true;
    } else if (musicInterrupted) {
        music->startTrack(false);
        musicInterrupted = false;
    }
    music->update();
    if (areEffectsOn()) {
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
    if (path.empty() || !areEffectsOn()) {
        return -1;
    }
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
        soundFX->stop(index, true, 0);
        return;
    }
    // Played once more without looping, it ends with its sample.
    if (slot->buffer != nullptr) {
        slot->buffer->Play(0, 0, 0);
    }
    slot->loop = false;
}

bool MediaCenter::isSoundPlaying(int index) const
{
    const SoundFXSlot* slot = soundFX ? soundFX->getSlot(index) : nullptr;
    return slot != nullptr && slot->isPlaying();
}

void MediaCenter::setSoundFXEnabled(bool on)
{
    if (!soundFX) {
        return;
    }
    if (on && !soundFX->enabled) {
        soundFX->recycle();
        soundFX->resumeAll();
        soundFX->primePrimaryBuffer();
        soundFX->enabled = true;
    } else if (!on && soundFX->enabled) {
        soundFX->disableAll();
        soundFX->enabled = false;
    }
}

int MediaCenter::setPlaylist(const Attr::AttributeHandle& node)
{
    music->clearTracks();
    std::vector<std::string> paths;
    for (auto child = Attr::childrenBegin(node); child != Attr::childrenEnd(node); ++child) {
        paths.push_back(child->second->toString());
    }
    music->setTracks(paths);
    return static_cast<int>(paths.size());
}
