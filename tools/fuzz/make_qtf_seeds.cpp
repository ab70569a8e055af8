// Writes the seed corpus of the tagged container target: LM models of one
// and of three subsets (one with bones), a container of another type, and
// one with nothing but its type and version.
#include "render/model/ModelContainerWriter.h"
#include "render/model/TaggedContainer.h"
#include "support/ModelFileSupport.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_qtf_seeds <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const float centre[3] = { 0, 0.5f, 0 };
    Scene::ModelFile box = testing_support::boxModelFile(0.5f, centre, 0xFF806040u);
    Scene::ModelFile sides = testing_support::boxModelFile(0.5f, centre, 0xFF806040u, 3);
    sides.subsets[1].bones = { { "Geom_Root", { 0, 1, 0 }, { 0, 0, 0, 1 } } };
    sides.materials[2].kind = 1;
    sides.materials[2].parameters.push_back({ 13, "crate.tga", {} });
    sides.materials[2].parameters.push_back({ 26, "", { 1, 0.5f, 0.5f, 1 } });
    bool written = Scene::writeModelContainer((folder / "box").string(), box) == TaggedContainer::Ok
        && Scene::writeModelContainer((folder / "sides").string(), sides) == TaggedContainer::Ok;
    for (const auto& [name, type] : { std::pair { "other", "TR" }, std::pair { "bare", "LM" } }) {
        TaggedContainer container;
        written = written
            && container.openForWriting((folder / name).string(), type, 1) == TaggedContainer::Ok
            && container.addTag(7) == TaggedContainer::Ok
            && container.append(3, 7, "abc") == TaggedContainer::Ok
            && container.close() == TaggedContainer::Ok;
    }
    if (!written) {
        std::fprintf(stderr, "make_qtf_seeds: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
