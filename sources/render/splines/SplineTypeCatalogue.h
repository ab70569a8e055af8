// The catalogue of road kinds, "Data\Misc\Splines\SplineObjects.xml": an
// attribute tree whose top node holds one object per kind, named after it,
// with the kind's "ID", "Texture", "Width", "AplhaRadius" (spelt so in the
// file), "SizeOfTexture", "NumOfTextureTiles" and "NumOfTiles". A kind
// without "ID" is skipped; a later kind of an id present replaces the
// earlier one. The tactical level loads it at its start. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct SplineType {
    int32_t id = -1;
    std::string name;
    std::string texture;
    float width = 64.0f; // world units
    int32_t alphaRadius = 2;
    float sizeOfTexture = 256.0f; // world units, a whole number in the file
    int32_t numOfTextureTiles = 1;
    int32_t numOfTiles = 1;
};

// Roads are sampled every size of texture / texture tiles / tiles units, so
// none of the three may be 0 or below: such a value (from a catalogue or a
// map) is replaced by its default, 256, 1 or 1, with a log line naming
// `owner`. False when anything was replaced.
bool checkSplineSampling(float& sizeOfTexture, int32_t& numOfTextureTiles, int32_t& numOfTiles, const std::string& owner);

class SplineTypeCatalogue {
public:
    static constexpr const char* kFileName = "Data\\Misc\\Splines\\SplineObjects.xml";

    // The one catalogue of the process, made on first use.
    static SplineTypeCatalogue& instance();

    // Reads the catalogue file in place of what is held. False (logged) when
    // the file cannot be read; the catalogue is then empty but loaded.
    bool load(const std::string& fileName = kFileName);
    // The kind of that id, or the default kind.
    const SplineType& getType(int32_t id) const;

    int32_t getTypeCount() const { return m_typeCount; }
    bool isLoaded() const { return m_loaded; }
    const std::map<int32_t, SplineType>& getTypes() const { return m_types; }
    const std::string& getFileName() const { return m_fileName; }
    const std::string& getTreesPath() const { return m_treesPath; }

private:
    std::string m_fileName = kFileName;
    // Kept as the file keeps it; nothing reads it.
    std::string m_treesPath = "Data\\Objects\\Trees\\Models\\";
    std::map<int32_t, SplineType> m_types;
    int32_t m_typeCount = 0;
    const SplineType m_defaultType {};
    bool m_loaded = false;
};
