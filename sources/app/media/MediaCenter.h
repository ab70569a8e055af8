// MediaCenter: the owner of everything audible or moving-picture: the
// background music, the sound-effect player and the video player.
//
// Game code, panels and the GUI toolkit play sounds through it; the main
// loop calls update once per pass while the window is active. Sound effects
// are named by a sound key that the application resolves to a file key
// (MediaHost); each playing sound is a slot handle, -1 when nothing plays.
// Master volumes are percentages 0 to 100, a sound's volume 0 to 1. Without
// a sound-effect player (the sound output could not be started) every play
// returns -1 and every other effect call does nothing. Main thread only.
#pragma once

#include "foundation/Singleton.h"
#include "foundation/attr/Attribute.h"
#include "foundation/math/Vector3.h"
#include "gui_elements/GuiTypes.h"

#include <cstdint>
#include <memory>
#include <string>

class BackgroundMusic;
class SoundFXManager;
class VideoPlayer;

class MediaCenter : public gui_types::MediaCenter, public QCC::Singleton<MediaCenter> {
public:
    static constexpr int kDefaultSlotLimit = 50;
    static constexpr float kMinDistance3D = 600.0f;
    static constexpr float kMaxDistance3D = 5000.0f;

    // Registers the singleton, makes the music and the sound-effect player
    // (with "SoundFX.MaxCountBuffers" slots of the media configuration, 50
    // when absent); runs without effects when the player cannot start.
    MediaCenter();
    // Deletes the sound-effect player, the video player and the music.
    ~MediaCenter() override;

    // Once per main-loop pass: the music stops while a video plays and
    // resumes after it; the music is pumped; finished sounds are freed and
    // the 3D changes of the pass are committed.
    void update();

    // The interface sound of the key (priority 100); -1 when nothing plays.
    int playGuiSound(const std::string& name, bool loop, float volume) override;
    // The sound of a file key at a world position (priority 1).
    int play3DSound(const std::string& path, const Vector3& position, bool loop, float volume);
    // The sound of a file key, not positional, at the caller's priority.
    int playSound(const std::string& path, bool loop, uint16_t priority, float volume);
    // The "SoundSuccess" or "SoundFailure" sound of the named building,
    // skill or quest of the game parameters ("EmptySound" when it has none).
    void playResultSound(const std::string& name, bool success);
    // A one-shot (or halted) sound is cut at once; a looping one plays to
    // the end of its sample and is freed after.
    void stopSound(int index);
    bool isSoundPlaying(int index) const;
    void setSoundFXEnabled(bool on);
    bool areEffectsOn() const;
    // The music's playlist becomes the text values of the node's children;
    // the number of children, missing files included. Does not start playing.
    int setPlaylist(const Attr::AttributeHandle& node);

    // Queues the clip and starts playing; true.
    bool playVideo(const std::string& path);
    // Queues the "Path" of each child of the node whose file exists, by
    // ascending "Order" (0 when absent; equal orders keep the children's
    // order), and starts playing; true.
    bool playVideoClips(const Attr::AttributeHandle& node);
    // Escape while a video plays: the next queued clip, or the end of playback.
    void skipVideo();
    // Whether a video plays now.
    bool isVideoPlaying() const;

    BackgroundMusic* getMusic() const { return music.get(); }
    SoundFXManager* getSoundFX() const { return soundFX.get(); }

    // Buffers are first asked for in sound-card memory.
    bool hardwareAcceleration = false;
    // The music was stopped because a video started.
    bool musicInterrupted = false;
    std::unique_ptr<VideoPlayer> videoPlayer;
    std::unique_ptr<BackgroundMusic> music;
    // None when the sound output could not be started.
    std::unique_ptr<SoundFXManager> soundFX;
    float minDistance3D = kMinDistance3D;
    float maxDistance3D = kMaxDistance3D;

private:
    // Pumps the video player; true while a video plays.
    bool updateVideo();
};
