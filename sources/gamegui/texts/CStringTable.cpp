/*
 * Reads a ".st" file into a map from lower-cased narrow keys to wide texts, and answers look-ups
 * from the two process-wide tables. load skips the first line, then takes the lines in pairs: a
 * key line, narrowed and lower-cased, and the text line under it. The map's KeyLess comparator
 * lets find take a string_view and lower-case it byte by byte during the search. The static and
 * overriding accessors read g_stringTable or g_specStringTable, not the object they are called on,
 * and differ in what an empty or absent key gives.
 */
#include "gamegui/texts/CStringTable.h"

#include "foundation/text/StringUtils.h"
#include "gamegui/texts/WideTextFile.h"

#include <algorithm>

namespace {

// Lines of a ".st" file keep at most 999 characters.
constexpr size_t kStringLineLimit = 1000;

// The C locale's lower case of ASCII letters, as toLower gives it; every
// other byte as it is. Inline: look-ups compare many key bytes.
constexpr unsigned char asciiLower(unsigned char c)
{
    // 'Q' gives 'Q' + 32, which is 'q'; '[' and bytes of 128 and above come back unchanged.
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Compares the lower-cased look-up key with a stored (lower-case) key, byte
// by byte as the map orders them.
int compareLowered(std::string_view lookup, std::string_view stored)
{
    // Only the look-up side is lowered, because load lower-cased each stored key already. "IDS_Ok"
    // against "ids_ok" matches in every byte and in size, so the result is 0.
    const size_t common = std::min(lookup.size(), stored.size());
    for (size_t i = 0; i < common; ++i) {
        const auto a = asciiLower(static_cast<unsigned char>(lookup[i]));
        const auto b = static_cast<unsigned char>(stored[i]);
        if (a != b) {
            return a < b ? -1 : 1;
        }
    }
    // With the common part equal, the shorter key sorts first: "ids" against "ids_ok" gives -1,
    // the same order std::string uses for the stored keys.
    return lookup.size() < stored.size() ? -1 : (lookup.size() > stored.size() ? 1 : 0);
}

void replaceFirst(WString& text, std::u16string_view placeholder, const WString& value)
{
    // Only the first place is replaced; with no placeholder the text stays as it was.
    const size_t at = text.find(placeholder);
    if (at != WString::npos) {
        text.replace(at, placeholder.size(), value);
    }
}

} // namespace

bool CStringTable::KeyLess::operator()(std::string_view lookup, const std::string& stored) const
{
    return compareLowered(lookup, stored) < 0;
}

bool CStringTable::KeyLess::operator()(const std::string& stored, std::string_view lookup) const
{
    // stored < lookup exactly when lookup compares greater, so compareLowered keeps its argument
    // order and only the sign test flips.
    return compareLowered(lookup, stored) > 0;
}

CStringTable::CStringTable(const char* path)
{
    load(path);
}

bool CStringTable::load(const char* path)
{
    // A null path returns before the path and the map are touched, so what was loaded before
    // stays.
    if (path == nullptr) {
        return false;
    }
    m_path = path;
    m_texts.clear();
    WideLineReader reader;
    if (!reader.open(m_path)) {
        return false;
    }
    // The first line holds the byte-order mark and nothing the table uses.
    reader.readLine(kStringLineLimit);
    // If the file ends right after a key line, readLine at the end gives the empty text, and that
    // key maps to it.
    while (!reader.atEnd()) {
        const WString keyLine = reader.readLine(kStringLineLimit);
        // Lowered once here, so a look-up needs to lower only its own key.
        std::string key = toLower(wideToNarrow(keyLine));
        WString text = reader.readLine(kStringLineLimit);
        // The first of two equal keys wins.
        m_texts.emplace(std::move(key), std::move(text));
    }
    return true;
}

const WString* CStringTable::find(std::string_view key) const
{
    // KeyLess is transparent, so the string_view is searched without building a std::string.
    const auto found = m_texts.find(key);
    return found != m_texts.end() ? &found->second : nullptr;
}

int32_t CStringTable::findText(const std::string& key, WString& text)
{
    const WString* found = g_stringTable.find(key);
    if (found == nullptr) {
        return -2;
    }
    text = *found;
    // The length in UTF-16 units: "Yes" gives 3. A key found with an empty text gives 0, which
    // stays apart from the -2 of an absent key.
    return static_cast<int32_t>(text.size());
}

WString CStringTable::getText(const std::string& key)
{
    if (key.empty()) {
        return WString();
    }
    if (const WString* found = g_stringTable.find(key)) {
        return *found;
    }
    // An absent key comes back widened, so the caller still shows something.
    return stringToWide(key);
}

WString CStringTable::getTextW(const WString& key)
{
    if (key.empty()) {
        return WString();
    }
    // The wide key is narrowed to search the narrow-keyed map; when it is absent, the wide key is
    // returned as given.
    if (const WString* found = g_stringTable.find(wideToString(key))) {
        return *found;
    }
    return key;
}

WString CStringTable::getExtraTextW(const WString&)
{
    // Gives the empty text whatever the key.
    return WString();
}

WString CStringTable::getExtraText(const std::string&)
{
    return WString();
}

WString CStringTable::getTextWsz(const WChar* key)
{
    // The key is copied up to its terminator, then looked up through getTextW on g_stringTable.
    return key != nullptr ? g_stringTable.getTextW(WString(key)) : WString();
}

WString CStringTable::findSpecText(const char* key)
{
    if (key == nullptr) {
        return WString();
    }
    const WString* found = g_specStringTable.find(key);
    return found != nullptr ? *found : WString();
}

WString CStringTable::formatSpecString(
    const std::string& key, const WString& arg1, const WString& arg2, const WString& arg3)
{
    if (key.empty()) {
        return WString();
    }
    // "%arg1% of %arg2%" with "3" and "5" gives "3 of 5", and a second "%arg1%" stays. Each
    // replacement searches the text as already changed, so a placeholder that came in with an
    // earlier argument can be the one replaced.
    WString text = findSpecText(key.c_str());
    replaceFirst(text, u"%arg1%", arg1);
    replaceFirst(text, u"%arg2%", arg2);
    replaceFirst(text, u"%arg3%", arg3);
    return text;
}

CStringTable& CStringTable::instance()
{
    return g_stringTable;
}
