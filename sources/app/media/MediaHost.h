// What the media centre takes from the application object: the media
// configuration tree ("Data\XmlFiles\mediacfg.xml"), the game-parameters
// tree ("Data\XmlFiles\GameParams.xml") and the resolution of sound keys to
// the file keys of the sound cache. The application fills it in at start-up,
// before it creates the media centre; until then the trees are empty and a
// key resolves to itself.
#pragma once

#include "foundation/attr/Attribute.h"

#include <functional>
#include <string>

struct MediaHost {
    Attr::AttributeHandle mediaConfig;
    Attr::AttributeHandle gameParams;
    // A sound key to the file key it plays; empty plays nothing.
    std::function<std::string(const std::string& key)> soundFXPath;
};

void setMediaHost(const MediaHost& host);
const MediaHost& mediaHost();

// The sound key through the host (the key itself without one).
std::string resolveSoundFXPath(const std::string& key);
