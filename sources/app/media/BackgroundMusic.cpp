/*
 * Plays a playlist of music files through one stream at a time on a sound output acquired on first
 * use, and moves on to the next track whenever the stream stops playing. update is the pump: it
 * stops the music while the media centre shows a video, steps any fade, and calls nextTrack once
 * the stream has ended or a fade-out has stopped it. Fades scale the volume by fadeLevel, which
 * follows the stream position inside a window fixed in onFlagsChanged, runs as a blocking timed
 * loop, or is moved by callers. Flag changes drive the rest through onFlagsChanged: the enable bit
 * starts or stops playback, and setting a fade bit fixes its window.
 */
#include "app/media/BackgroundMusic.h"

#include "app/media/MediaCenter.h"
#include "foundation/log/Log.h"
#include "platform/Clock.h"
#include "platform/FileOS.h"
#include "platform/sound/AudioOutput.h"
#include "platform/sound/MusicStream.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// A fade spans this share of the track.
constexpr int32_t kFadeShare = 20;
constexpr float kFadedOut = 0.01f;
constexpr float kFadedIn = 0.99f;
// A timed fade blocks its caller; it re-sets the volume at this pace.
constexpr auto kTimedFadeStep = std::chrono::milliseconds(5);

} // namespace

BackgroundMusic::BackgroundMusic()
    : FlagObjectCB(&BackgroundMusic::onFlagsChanged)
{
    // Any start this triggers fails, because the playlist is still empty and currentTrack 0 is not
    // below its size.
    setFlag(kEnabled, true);
}

BackgroundMusic::~BackgroundMusic()
{
    // The enable bit is cleared while the stream still exists; the stream is then released before
    // the output device it was opened on.
    setFlag(kEnabled, false);
    stream.reset();
    device.reset();
    playlist.clear();
}

bool BackgroundMusic::isStreamPlaying()
{
    return stream && stream->isPlaying();
}

float BackgroundMusic::effectiveVolume() const
{
    // Example: volume 50 with fadeLevel 0.5 gives 25, sent as 0.25; volume 150 at full level is
    // held to 100 and sent as 1.0.
    return std::clamp(volume * fadeLevel, 0.0f, 100.0f) * 0.01f;
}

bool BackgroundMusic::startTrack(bool restart)
{
    // A currentTrack of kNoTrack (255) also fails here for any playlist shorter than 256 entries.
    if (!testFlag(kEnabled) || currentTrack >= playlist.size()) {
        return false;
    }
    // The output is acquired once and kept for later tracks; after a failure it is tried again on
    // the next start.
    if (!device) {
        std::string error;
        device = platform::AudioOutput::acquire(nullptr, &error);
        if (!device) {
            logWarning("Music: there is no sound output: %s", error.c_str());
            return false;
        }
    }
    if (restart || !isStreamPlaying()) {
        // A stopped track always starts again from its beginning.
        streamPath = playlist[currentTrack];
        std::string error;
        // This assignment destroys any previous stream even when the open fails, which leaves no
        // stream at all.
        stream = platform::MusicStream::open(device, streamPath, &error);
        if (!stream) {
            logWarning("Music: \"%s\" cannot be played: %s", streamPath.c_str(), error.c_str());
            return false;
        }
    }
    // The level is set before the stream plays, so a track that fades in
    // does not start with a blip at full volume.
    if (restart) {
        // Either fade-in bit starts a fade-in. The one-shot bit is used up here, while
        // kFadeInEveryTrack stays set for later tracks. Setting kFadeIn also fixes the fade window
        // from the new stream's position through onFlagsChanged.
        if (testFlag(kFadeInEveryTrack | kFadeInNextTrack)) {
            setFlag(kFadeIn, true);
            setFlag(kFadeInNextTrack, false);
            fadeLevel = 0.0f;
        } else {
            // Without a fade-in, a restarted track plays at full level even when an earlier fade
            // left fadeLevel lower.
            fadeLevel = 1.0f;
        }
    }
    // This is applied even when the stream was kept, so that a changed fadeLevel reaches it.
    setVolume(volume);
    stream->play();
    state = playing;
    return true;
}

bool BackgroundMusic::setVolume(float newVolume)
{
    volume = newVolume;
    if (stream) {
        stream->setVolume(effectiveVolume());
    }
    // The clamp comes after the stream has been given the product, so a level just past 0..1 from
    // the timed fade reaches the stream once, bounded only by the 0..100 clamp in effectiveVolume.
    fadeLevel = std::clamp(fadeLevel, 0.0f, 1.0f);
    return true;
}

void BackgroundMusic::stop()
{
    if (stream) {
        stream->stop();
        // With kKeepPosition the stream object keeps its place, but startTrack still opens a fresh
        // stream for a track that is not playing.
        if (!testFlag(kKeepPosition)) {
            stream->reset();
        }
    }
    state = stopped;
}

float BackgroundMusic::getFadeLevel()
{
    if (!testFlag(kFadeByPosition)) {
        return fadeLevel;
    }
    // An empty window (a track of a few frames) is a fade already over; a
    // window the stream has passed (a late update) too.
    float played = 1.0f;
    if (fadeEnd > fadeStart) {
        const int32_t position = stream ? stream->getPosition() : 0;
        // Example: for a window of 1000..3000 frames, position 2000 gives 0.5, and position 500
        // gives -0.25 during a fade-in, which stepFade treats as not yet begun. Without a stream
        // the position counts as 0.
        played = std::min(
            1.0f, static_cast<float>(position - fadeStart) / static_cast<float>(fadeEnd - fadeStart));
    }
    // A fade-out reports what is left: 0.3 of the window played gives 0.7.
    return testFlag(kFadeOut) ? 1.0f - played : played;
}

void BackgroundMusic::update()
{
    if (state != playing) {
        return;
    }
    const MediaCenter* centre = MediaCenter::getInstance();
    // A video silences the music here as well; MediaCenter::update starts it again once the video
    // ends.
    if (centre != nullptr && centre->isVideoPlaying()) {
        stop();
        return;
    }
    if (isStreamPlaying()) {
        stepFade();
    }
    // This is checked again because stepFade can stop the stream when a fade-out ends; a stopped
    // stream then leads to nextTrack.
    if (isStreamPlaying()) {
        return;
    }
    if (stream) {
        // A stream that stopped with an error is logged, but the playlist still moves on as it
        // does after a normal end.
        if (const std::string error = stream->error(); !error.empty()) {
            logWarning("Music: \"%s\" ends early: %s", streamPath.c_str(), error.c_str());
        }
    }
    nextTrack();
}

void BackgroundMusic::stepFade()
{
    if (!testFlag(kFadeOut | kFadeIn)) {
        return;
    }
    // A timed fade ignores the position window. It loops here, sleeping 5 ms a step, until
    // fadeDuration milliseconds have passed, so a 400 ms fade blocks the caller for about 80
    // steps.
    if (fadeDuration != 0) {
        const uint32_t begin = platform::getTickCount();
        float progress = 0.0f;
        do {
            progress
                = static_cast<float>(platform::getTickCount() - begin) / static_cast<float>(fadeDuration);
            // Progress can pass 1 on the last step after a late wake-up; setVolume clamps the
            // stored level afterwards.
            fadeLevel = testFlag(kFadeOut) ? 1.0f - progress : progress;
            setVolume(volume);
            if (progress < 1.0f) {
                std::this_thread::sleep_for(kTimedFadeStep);
            }
        } while (progress < 1.0f);
        // Both bits end the fade, but the stream is left playing, so after a timed fade-out the
        // track goes on at level 0.
        setFlag(kFadeOut, false);
        setFlag(kFadeIn, false);
        return;
    }
    const float level = getFadeLevel();
    // A negative level means the stream has not reached the window yet, so the level stays as it
    // is.
    if (level < 0.0f) {
        return;
    }
    const bool fadingOut = testFlag(kFadeOut);
    // Example: during a fade-out a level of 0.005 is below 0.01, so the stream stops; during a
    // fade-in a level of 0.995 ends the fade.
    if ((fadingOut && level < kFadedOut) || (testFlag(kFadeIn) && level > kFadedIn)) {
        if (fadingOut) {
            // Stopped, the next update moves on to the requested or next track.
            stream->stop();
            setFlag(kFadeOut, false);
        }
        setFlag(kFadeIn, false);
        return;
    }
    // Inside the window the level follows the position, and each pass sends the new product to the
    // stream.
    fadeLevel = level;
    setVolume(volume);
}

void BackgroundMusic::nextTrack()
{
    // Any fade-out in progress ends here, because its track is being replaced.
    setFlag(kFadeOut, false);
    for (size_t round = 0;; ++round) {
        // On the very first start there is no stream yet, so the current index is tried as it
        // stands; every later try moves the index on first.
        if (stream || round > 0) {
            if (requestedTrack != -1) {
                // Only the low byte is used, so a request of 258 selects track 2.
                currentTrack = static_cast<uint8_t>(requestedTrack & 0xFF);
                requestedTrack = -1;
            } else {
                ++currentTrack;
            }
            // Without kRepeat, reaching the end of the list stops the music; with kRepeat the list
            // wraps to track 0.
            if (currentTrack >= playlist.size()) {
                if (!testFlag(kRepeat)) {
                    break;
                }
                currentTrack = 0;
            }
        }
        // Each start here is a restart, so every new track gets a fresh stream and the fade-in
        // rules.
        if (startTrack(currentTrack != kNoTrack)) {
            return;
        }
        // A repeating list whose tracks all fail would go round for ever.
        if (round + 1 >= playlist.size()) {
            logWarning("Music: no track of the playlist can be played; the music stops");
            break;
        }
    }
    // This ends the same way as stop(): the stream is stopped, rewound unless kKeepPosition is
    // set, and the state becomes stopped.
    if (stream) {
        stream->stop();
        if (!testFlag(kKeepPosition)) {
            stream->reset();
        }
    }
    state = stopped;
}

void BackgroundMusic::playTrack(int index)
{
    // While a stream plays, the index waits in requestedTrack for nextTrack, so the current track
    // finishes first or is cut short by a fade-out. A later call replaces an earlier request.
    if (isStreamPlaying()) {
        requestedTrack = index;
        return;
    }
    // Here nothing plays, so kNoTrack reopens the current track with a new stream and keeps
    // fadeLevel as it was.
    if (index == kNoTrack) {
        startTrack(false);
        return;
    }
    // currentTrack changes even when startTrack then fails for an index past the list.
    currentTrack = static_cast<uint8_t>(index);
    startTrack(true);
}

void BackgroundMusic::setTracks(const std::vector<std::string>& paths)
{
    playlist.clear();
    for (const std::string& path : paths) {
        // Missing files are dropped, so playlist indices count only existing files: for paths a,
        // missing b and c, index 1 is c.
        if (platform::pathExists(path)) {
            playlist.push_back(path);
        }
    }
    // A playing stream is not stopped by a new list.
    currentTrack = 0;
}

void BackgroundMusic::clearTracks()
{
    playlist.clear();
    currentTrack = 0;
}

void BackgroundMusic::onFlagsChanged(unsigned int mask, bool on)
{
    if ((mask & kEnabled) != 0) {
        if (on) {
            // Enabling again starts the current track with a fresh stream, unless currentTrack is
            // kNoTrack.
            startTrack(currentTrack != kNoTrack);
        } else {
            stop();
        }
    }
    // A fade-out needs a playing stream; without one the bit is cleared again at once and nothing
    // fades.
    if ((mask & kFadeOut) != 0 && on) {
        if (isStreamPlaying()) {
            setFlag(kFadeIn, false);
            const int32_t position = stream->getPosition();
            const int32_t length = stream->getLength();
            // Example: a 100000-frame track gives a 5000-frame window. At position 20000 the
            // window runs from 20000 to 25000; at 97000 only 3000 frames remain, so it ends at
            // 100000.
            fadeStart = position;
            // Near the end the fade-out ends with the track.
            fadeEnd = length - position < length / kFadeShare ? length : position + length / kFadeShare;
        } else {
            setFlag(kFadeOut, false);
        }
    }
    if ((mask & kFadeIn) != 0 && on) {
        // The two fades exclude each other: starting one clears the other.
        setFlag(kFadeOut, false);
        const int32_t position = stream ? stream->getPosition() : 0;
        const int32_t length = stream ? stream->getLength() : 0;
        fadeStart = position;
        // Without a stream both ends are 0. With kFadeByPosition, that empty window reads as a
        // finished fade, so the fade-in ends at the next step.
        fadeEnd = std::min(position + length / kFadeShare, length);
    }
}
