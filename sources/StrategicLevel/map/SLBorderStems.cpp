/*
 * Turns a border mesh's file name into its kind and zone keys, and lists the mesh names held as
 * root children of an attribute tree. classifyBorderStem splits the stem on 0, then on 1, then on
 * 2, and the first split that fits decides the kind.
 */
#include "StrategicLevel/map/SLBorderStems.h"

#include "foundation/log/Log.h"
#include "foundation/qip/QIPParser.h"

namespace {

// The non-empty pieces of the text between the separator.
std::vector<std::string> splitSkippingEmpty(const std::string& text, char separator)
{
    std::vector<std::string> tokens;
    std::string current;
    for (char c : text) {
        if (c == separator) {
            if (!current.empty()) {
                tokens.push_back(current);
            }
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) {
        tokens.push_back(current);
    }
    return tokens;
}

} // namespace

SLBorderStem classifyBorderStem(const std::string& meshFile)
{
    SLBorderStem out;
    // With no dot in the name, find gives npos and the whole name is the stem.
    const std::string stem = meshFile.substr(0, meshFile.find('.'));
    const std::vector<std::string> byZero = splitSkippingEmpty(stem, '0');
    // A0B.x gives the stem A0B and the pieces A and B, so IDS_A and IDS_B; three or more pieces by
    // 0 give None.
    if (byZero.size() == 2) {
        return { SLBorderStem::Side, "IDS_" + byZero[0], "IDS_" + byZero[1] };
    }
    if (byZero.size() != 1) {
        return out;
    }
    const std::vector<std::string> byOne = splitSkippingEmpty(stem, '1');
    // Beyond two pieces by 1, only the first two count.
    if (byOne.size() >= 2) {
        return { SLBorderStem::Shared, "IDS_" + byOne[0], "IDS_" + byOne[1] };
    }
    const std::vector<std::string> byTwo = splitSkippingEmpty(stem, '2');
    // No 1 in the stem: C2 gives IDS_C with C2 as second, and a plain C gives IDS_C and C.
    if (byOne.size() == 1 && !byTwo.empty()) {
        return { SLBorderStem::Lone, "IDS_" + byTwo[0], stem };
    }
    return out;
}

bool readBorderNames(
    const uint8_t* bytes, size_t size, const std::string& source, std::vector<std::string>& names)
{
    names.clear();
    QIP::AttributePool pool;
    // The parser takes a 32-bit size, so a larger buffer is refused just like a null one.
    const QIP::CompoundAttribute* root = bytes != nullptr && size <= UINT32_MAX
        ? QIP::parseAttributeTree(bytes, static_cast<uint32_t>(size), pool, source.c_str())
        : nullptr;
    if (root == nullptr) {
        logWarning(
            "zone borders: \"%s\" holds no attribute tree; no borders are drawn and no zone has neighbours",
            source.c_str());
        return false;
    }
    names.reserve(static_cast<size_t>(root->childCount()));
    for (int32_t i = 0; i < root->childCount(); ++i) {
        names.emplace_back(root->childAt(i)->name.c_str());
    }
    return true;
}
