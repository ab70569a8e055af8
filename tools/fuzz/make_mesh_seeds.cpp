// Writes the seed corpora of the mesh fuzz targets: small mesh files (raw
// and as compressed blocks) into the first folder, skinned-mesh files into
// the second.
#include "support/MeshFileWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void save(const std::filesystem::path& folder, const std::string& name, const std::string& bytes)
{
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_mesh_seeds <mesh folder> <skinned mesh folder>\n");
        return 2;
    }
    using namespace testing_support;
    const float centre[3] = { 0, 1, 0 };
    MeshFile box = boxMesh(0.5f, centre, 0xFF806040u);
    box.materials[0].texture = "crate.tga";
    save(argv[1], "box", meshFileBytes(box));
    save(argv[1], "box_packed", compressedBlock(meshFileBytes(box)));
    box.hasBox = true;
    save(argv[1], "box_stored", meshFileBytes(box));
    save(argv[1], "empty", std::string(1, '\0'));

    SkinnedMeshFile figure = twoBoneMesh(0.5f, 1.0f);
    save(argv[2], "figure", skinnedMeshFileBytes(figure));
    save(argv[2], "figure_packed", compressedBlock(skinnedMeshFileBytes(figure)));
    figure.version = 9;
    save(argv[2], "old", skinnedMeshFileBytes(figure));
    return 0;
}
