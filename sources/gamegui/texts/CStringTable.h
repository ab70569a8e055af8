// CStringTable: the player's one-line texts by key ("IDS_..."), read from
// the UTF-16 ".st" tables, and the text interface through which the GUI
// toolkit translates captions and tooltips.
//
// Two tables live for the whole process, both read during static
// initialisation from the working folder: g_stringTable
// ("Data\Texts\strings.st") and g_specStringTable ("Data\Texts\SpecStrings.st").
// Every lookup answers from them, whichever table object it is called on.
// Keys are compared in lower case (ASCII letters; other bytes as they are).
// A missing key reads as the key itself (spec texts: as the empty text);
// a missing file leaves its table empty. Main thread only, no lock.
#pragma once

#include "gui_elements/GuiTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class CStringTable : public gui_types::StringInterface {
public:
    // Keys are stored lower-cased; a look-up lower-cases its key on the way,
    // without copying it.
    struct KeyLess {
        using is_transparent = void;
        bool operator()(const std::string& a, const std::string& b) const { return a < b; }
        bool operator()(std::string_view lookup, const std::string& stored) const;
        bool operator()(const std::string& stored, std::string_view lookup) const;
    };
    using TextMap = std::map<std::string, WString, KeyLess>;

    // An empty table, then load (a missing file leaves it empty).
    explicit CStringTable(const char* path);

    // False for a null path or a file that does not open (the table is then
    // empty); else reads the file and returns true.
    bool load(const char* path);

    // The text of the key in g_stringTable into `text` and its length, or
    // -2 (text untouched) when the key is absent.
    static int32_t findText(const std::string& key, WString& text);
    // The text of the key; the key widened when absent; empty for "".
    WString getText(const std::string& key) override;
    // The same for a wide key; the key as given when absent.
    WString getTextW(const WString& key) override;
    WString getExtraTextW(const WString& key) override;
    WString getExtraText(const std::string& key) override;
    // getTextW of a zero-terminated key; empty for null.
    static WString getTextWsz(const WChar* key);
    // The text of the key in g_specStringTable, or the empty text.
    static WString findSpecText(const char* key);
    // The spec text of the key with its first "%arg1%", then its first
    // "%arg2%", then its first "%arg3%" replaced; empty for an absent key.
    static WString formatSpecString(
        const std::string& key, const WString& arg1, const WString& arg2, const WString& arg3);

    // g_stringTable.
    static CStringTable& instance();
    const std::string& getPath() const { return m_path; }
    const TextMap& getTexts() const { return m_texts; }

private:
    const WString* find(std::string_view key) const;

    TextMap m_texts;
    std::string m_path;
};

extern CStringTable g_stringTable;
extern CStringTable g_specStringTable;
