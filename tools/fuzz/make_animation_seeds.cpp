// Writes the seed corpus of the animation fuzz target: curve files and
// skinned-animation files of both versions for the two-bone mesh.
#include "support/AnimationFileWriter.h"

#include "SeedFiles.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_animation_seeds <folder>\n");
        return 2;
    }
    using namespace testing_support;
    std::vector<CurveFileKey> keys(3);
    keys[1].position[0] = 1.0f;
    keys[1].angles[1] = 90.0f;
    keys[2].flag = 1.0f;
    fuzz::writeSeed(argv[1], "curve", curveFileBytes(keys));

    AnimationFile walk = twoBoneAnimation();
    fuzz::writeSeed(argv[1], "walk", animationFileBytes(walk));
    walk.version = 1;
    fuzz::writeSeed(argv[1], "walk_v1", animationFileBytes(walk));
    walk.version = 2;
    walk.boneCount = 3;
    fuzz::writeSeed(argv[1], "walk_bones", animationFileBytes(walk));
    return 0;
}
