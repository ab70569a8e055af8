/*
 * Turns boxGeometry's corners into an engine model file. Each subset gets the raw bytes of
 * MeshVertex records for its sides, indices rebased to its own vertices, and a matching material.
 * The box's bounds become the model's box.
 */
#include "support/ModelFileSupport.h"

#include "render/mesh/Mesh.h"
#include "support/MeshFileWriter.h"

#include <cstring>

namespace testing_support {

Scene::ModelFile boxModelFile(float half, const float centre[3], uint32_t colour, int subsets)
{
    std::vector<BoxCorner> corners;
    std::vector<uint16_t> indices;
    boxGeometry(half, centre, false, corners, indices);
    Scene::ModelFile model;
    // Any value other than 3 gives a single subset.
    const int count = subsets == 3 ? 3 : 1;
    for (int s = 0; s < count; ++s) {
        Scene::ModelFileSubset subset;
        subset.name = "side" + std::to_string(s);
        subset.materialIndex = static_cast<int16_t>(s);
        subset.format = Scene::staticModelVertexFormat();
        // Sides 2s and 2s + 1 (one subset: all six).
        const int first = count == 3 ? 2 * s : 0;
        const int sides = count == 3 ? 2 : 6;
        subset.vertexCount = static_cast<uint32_t>(4 * sides);
        for (int c = first * 4; c < (first + sides) * 4; ++c) {
            MeshVertex v {};
            // 12 bytes are three floats, taken from the corner's position slots here and its
            // normal slots below.
            std::memcpy(v.position, &corners[static_cast<size_t>(c)][0], 12);
            std::memcpy(v.normal, &corners[static_cast<size_t>(c)][3], 12);
            v.colour = colour;
            v.u = corners[static_cast<size_t>(c)][6];
            v.v = corners[static_cast<size_t>(c)][7];
            const auto* bytes = reinterpret_cast<const uint8_t*>(&v);
            // Each vertex is appended as sizeof v raw bytes of the struct.
            subset.vertices.insert(subset.vertices.end(), bytes, bytes + sizeof v);
        }
        for (int i = first * 6; i < (first + sides) * 6; ++i) {
            // Indices are rebased per subset: for subset 1 (sides 2 and 3), corners 8..15 become
            // 0..7.
            subset.indices.push_back(static_cast<uint16_t>(indices[static_cast<size_t>(i)] - first * 4));
        }
        model.subsets.push_back(std::move(subset));
        Scene::ModelFileMaterial material;
        material.name = "paint" + std::to_string(s);
        material.renderStates.push_back({ 9, 1 }); // USE_VC
        model.materials.push_back(material);
    }
    // The bounds are the box itself, centre ± half on each axis.
    model.boxMinimum = { centre[0] - half, centre[1] - half, centre[2] - half };
    model.boxMaximum = { centre[0] + half, centre[1] + half, centre[2] + half };
    return model;
}

} // namespace testing_support
