// Writes the seed corpora of the mesh fuzz targets: small mesh files (raw
// and as compressed blocks) into the first folder, skinned-mesh files into
// the second.
#include "support/MeshFileWriter.h"

#include "SeedFiles.h"

#include <cstdio>
#include <string>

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
    fuzz::writeSeed(argv[1], "box", meshFileBytes(box));
    fuzz::writeSeed(argv[1], "box_packed", compressedBlock(meshFileBytes(box)));
    box.hasBox = true;
    fuzz::writeSeed(argv[1], "box_stored", meshFileBytes(box));
    fuzz::writeSeed(argv[1], "empty", std::string(1, '\0'));

    SkinnedMeshFile figure = twoBoneMesh(0.5f, 1.0f);
    fuzz::writeSeed(argv[2], "figure", skinnedMeshFileBytes(figure));
    fuzz::writeSeed(argv[2], "figure_packed", compressedBlock(skinnedMeshFileBytes(figure)));
    figure.version = 9;
    fuzz::writeSeed(argv[2], "old", skinnedMeshFileBytes(figure));
    return 0;
}
