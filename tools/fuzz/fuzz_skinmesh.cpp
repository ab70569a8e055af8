// The skinned-mesh reader's target: the mesh target reading skinned files.
#define KELMO_FUZZ_SKINNED
#include "fuzz_mesh.cpp"
