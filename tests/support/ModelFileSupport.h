// LM model files of boxes for tests and fuzz seeds, made with the engine's
// own model container writer.
#pragma once

#include "render/model/ModelContainerWriter.h"

#include <cstdint>

namespace testing_support {

// A box of edge 2 * half around `centre` in the static model vertex, one
// subset per pair of opposite sides when `subsets` is 3 (materials 0, 1,
// 2), else one subset on material 0; materials of collection "model", the
// vertex colour as their option, the box as the model's box.
Scene::ModelFile boxModelFile(float half, const float centre[3], uint32_t colour, int subsets = 1);

} // namespace testing_support
