// BackgroundMusic: the music of the current screen, streamed from a playlist
// of Ogg Vorbis files one track at a time, with the next track when one
// ends, optional repetition of the list, and fades driven by the stream's
// play position, by a caller, or by a blocking timed fade.
//
// The media centre owns it, pumps it with update once per main-loop pass and
// stops it while a video plays; screens choose the playlist through
// MediaCenter::setPlaylist and start it with playTrack(0); long loading steps
// call update themselves so that the music goes on. A track that cannot be
// opened is skipped with a log line; when no track of the list can be
// started the music stops. Main thread only.
#pragma once

#include "foundation/FlagObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class AudioOutput;
class MusicStream;
} // namespace platform

class BackgroundMusic : public QCC::FlagObjectCB<BackgroundMusic, unsigned int> {
public:
    // Flag bits.
    static constexpr unsigned int kFadeOut = 0x01;
    static constexpr unsigned int kFadeIn = 0x02;
    // Setting it starts the current track, clearing it stops the stream.
    static constexpr unsigned int kEnabled = 0x04;
    // A stop does not rewind the stream.
    static constexpr unsigned int kKeepPosition = 0x08;
    // The fade level follows the stream position inside the fade window;
    // when clear, callers move the stored fade level themselves.
    static constexpr unsigned int kFadeByPosition = 0x10;
    static constexpr unsigned int kFadeInEveryTrack = 0x20;
    // After the last track comes the first.
    static constexpr unsigned int kRepeat = 0x40;
    // Fade in the next new track once.
    static constexpr unsigned int kFadeInNextTrack = 0x80;

    static constexpr uint8_t kNoTrack = 255;

    enum State { neverStarted = 0, playing = 1, stopped = 2 };

    // Empty playlist, volume 50, fade level 1; the music is enabled.
    BackgroundMusic();
    // Stops the stream, then lets go of it and of the device.
    ~BackgroundMusic() override;

    // Starts the current track: a new stream from its beginning when
    // `restart` is set or nothing plays, else the playing one goes on. With
    // `restart` the fade level becomes 0 with a fade-in (bits 0x20, 0x80)
    // or 1 without. False when disabled, past the list, or the track cannot
    // be opened.
    bool startTrack(bool restart);
    // Percent; sends volume x fade level to the stream. Always true.
    bool setVolume(float newVolume);
    // Stops the stream, rewinding it unless bit 0x08 is set; state 2.
    void stop();
    // The stored fade level, or with bit 0x10 the share of the fade window
    // the stream has played (reversed during a fade-out); negative before
    // the window.
    float getFadeLevel();
    void update();
    // While a track plays, the index is taken when it ends; otherwise the
    // track starts at once (255: the current track again, keeping the fade level).
    void playTrack(int index);
    // The playlist becomes the paths whose files exist, in order; index 0.
    void setTracks(const std::vector<std::string>& paths);
    void clearTracks();

    void onFlagsChanged(unsigned int mask, bool on);

    // The volume handed to the stream: clamp(volume x fade level, 0, 100) / 100.
    float effectiveVolume() const;

    State state = neverStarted;
    std::vector<std::string> playlist;
    uint8_t currentTrack = 0;
    // Percent 0..100.
    float volume = 50.0f;
    float fadeLevel = 1.0f;
    std::shared_ptr<platform::AudioOutput> device;
    std::unique_ptr<platform::MusicStream> stream;
    // The track to take when the current one ends; its low byte is the index; -1 none.
    int requestedTrack = -1;
    // The fade window, in sample frames of the stream.
    int32_t fadeStart = 0;
    int32_t fadeEnd = 0;
    // Milliseconds of a timed fade; 0 for none.
    uint32_t fadeDuration = 0;
    // The file the stream plays.
    std::string streamPath;

private:
    bool isStreamPlaying();
    void stepFade();
    void nextTrack();
};
