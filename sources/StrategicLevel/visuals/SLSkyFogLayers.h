// SLSkyFogLayers: the strategic map's drifting cloud and fog planes, one
// SkyFog (render layer 12) per "Layer" of
// "Data\XmlFiles\Strateg\SkyFogParams.xml":
//   <Layers><Layer><Left value=".."/><Top/><Right/><Bottom/><Height/>
//   <TilesVert/><TilesHorz/><TextureFog/><TextureMask/><StepX/><StepY/>
//   <AddAlpha/><ZTest/></Layer>...</Layers>
// "Top" and "Bottom" are stored negated (map z runs negative southward);
// a missing number is 0, a missing texture empty, "AddAlpha" false and
// "ZTest" true. The record is the scenery's SkyFogLayer: left, top, right,
// bottom, height are its x0, z0, x1, z1, y; the tile counts its repeats,
// "TextureFog" texture B, "TextureMask" texture A, the steps its scroll. A
// layer with a number that is not finite is skipped with a log line.
// Main thread only.
#pragma once

#include "scenery/objects/CBillBoardRenderObject.h"

#include <cstdint>
#include <string>
#include <vector>

using SLSkyFogLayer = SkyFogLayer;

class SLSkyFogLayers {
public:
    static constexpr const char* kFile = "Data\\XmlFiles\\Strateg\\SkyFogParams.xml";
    static constexpr int32_t kRenderLayer = 12;

    // Loads kFile.
    SLSkyFogLayers();
    // Loads the named file instead (tests).
    explicit SLSkyFogLayers(const std::string& fileName);
    ~SLSkyFogLayers();
    SLSkyFogLayers(const SLSkyFogLayers&) = delete;
    SLSkyFogLayers& operator=(const SLSkyFogLayers&) = delete;

    // False, with no layers, when the file cannot be read or has no "Layers".
    bool load(const std::string& fileName = kFile);
    // One SkyFog per layer in the scene's layer 12.
    void createRenderObjects(CSceneManager* scene);
    void removeRenderObjects();
    void setEnabled(bool on);

    bool isEnabled() const { return enabled != 0; }
    const std::vector<SLSkyFogLayer>& getLayers() const { return layers; }

private:
    CSceneManager* sceneManager = nullptr;
    int32_t enabled = 1;
    std::vector<SLSkyFogLayer> layers;
};
