/*
 * Holds one process-wide MediaHost, set by copy, and resolves sound keys through its function when
 * one is set.
 */
#include "app/media/MediaHost.h"

namespace {

MediaHost& host()
{
    static MediaHost instance;
    return instance;
}

} // namespace

void setMediaHost(const MediaHost& newHost)
{
    host() = newHost;
}

const MediaHost& mediaHost()
{
    return host();
}

std::string resolveSoundFXPath(const std::string& key)
{
    return host().soundFXPath ? host().soundFXPath(key) : key;
}
