// The seed check: a target notes each input that got as far as the code it
// names (a tree read into the restore, a file the parser took), and the
// replay of its seeds fails when none did. A seed the parser never takes
// tests only the first page of the reader.
#pragma once

#include <cstddef>

namespace fuzz {

inline size_t g_reached = 0;

inline void reached()
{
    ++g_reached;
}

} // namespace fuzz
