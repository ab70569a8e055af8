// The names of the zone borders' meshes: "StrategicBorders.dat" lists one
// mesh file per child of its root (values ignored), and a file's stem (its
// text before the first ".") says what the segment is, the digits 0, 1 and
// 2 separating zone names (empty pieces skipped):
//   A0B       side: A's side of the border between zones A and B
//   A1B...    shared: the one line of zones A and B of one owner
//   C, C2...  lone: a border of C that faces no other zone
// Anything else (A0B0C) is loaded and never shown. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SLBorderStem {
    enum Kind { None, Side, Shared, Lone };
    Kind kind = None;
    // Zone keys ("IDS_" + name); for a lone segment `second` is the stem.
    std::string first;
    std::string second;
};

// What the mesh file's stem makes of it.
SLBorderStem classifyBorderStem(const std::string& meshFile);
// The names of the root's children of the attribute tree in the bytes, in
// order; false (logged, naming `source`) for bytes that are no tree.
bool readBorderNames(
    const uint8_t* bytes, size_t size, const std::string& source, std::vector<std::string>& names);
