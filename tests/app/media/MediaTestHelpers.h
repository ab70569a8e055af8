// A game folder for the media tests: sound effects and music made by sox
// under it, the media host's trees from XML text, and the output recorded
// to a WAV file.
#pragma once

#include "app/media/MediaHost.h"
#include "support/MediaTestSupport.h"
#include "support/TempDir.h"

#include <chrono>
#include <string>

class SoundFXManager;

namespace media_test {

class MediaFolder {
public:
    // A fresh game folder made current; the output goes to the wave file.
    MediaFolder();
    // Clears the media host.
    ~MediaFolder();

    // "data/media/sndfx/<key>.wav": a sine of the length, pitch and peak.
    std::string makeEffect(const std::string& key, double seconds, double frequency = 1000.0,
        double amplitude = 0.5, int channels = 1, int bits = 16);
    // Copies an effect under another key.
    void copyEffect(const std::string& from, const std::string& to);
    // "music/<name>": an Ogg Vorbis sine (stereo); returns its game path.
    std::string makeTrack(
        const std::string& name, double seconds, double frequency = 440.0, double amplitude = 0.5);

    // The host's trees from the "object" element texts (empty: no tree); keys
    // resolve to themselves.
    void setHost(const std::string& mediaConfigObject, const std::string& gameParamsObject = "");

    const testing_support::TempDir& folder() const { return m_folder; }

private:
    testing_support::TempDir m_folder;
    testing_support::ScopedCurrentDirectory m_current;
};

// An attribute tree from the text of its top "object" element.
Attr::AttributeHandle treeFromXml(const std::string& objectElement);

void sleepMs(int milliseconds);

// Waits until the sound output has mixed that much more (see
// testing_support::waitForMixed). Something the test plays must hold the
// output open: opening it here would start a new recording.
bool mixFor(double milliseconds);

// Waits until no slot of the player plays any more.
bool waitUntilQuiet(const SoundFXManager& manager);

} // namespace media_test
