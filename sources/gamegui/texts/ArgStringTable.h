// Rich texts with named slots: a text written with slot names in braces
// ("{name}") and a style text of attributes ("def%font=[Verdana8], name%picture=[...]")
// become the widgets of a hypertext panel. ArgStringTable holds the game's
// keyed records of both ("Data\Texts\argstrings.ast"); screens also format
// texts and styles of their own. Main thread only.
#pragma once

#include "foundation/Singleton.h"
#include "platform/CodePage.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace gui_elements {
class HyperTextGuiElement;
}

// Sections ("def" for the defaults, else a slot's name) of attribute keys
// and their values.
class HyperTextStyleTable {
public:
    using Section = std::map<WString, WString>;

    HyperTextStyleTable() = default;
    explicit HyperTextStyleTable(const WString& style) { parse(style); }

    // Adds the sections, keys and values of a style text; a later value of
    // a section and key replaces the earlier one.
    void parse(const WString& style);
    const std::map<WString, Section>& getSections() const { return m_sections; }

private:
    std::map<WString, Section> m_sections;
};

// The value, or a shared empty text when the section or key is absent.
const WString& getStyleValue(const WString& section, const HyperTextStyleTable& table, const WString& key);
bool hasStyleValue(const WString& section, const HyperTextStyleTable& table, const WString& key);

// A text cut into plain runs, slot names and line breaks ("nl").
class ArgStringText {
public:
    ArgStringText() = default;
    explicit ArgStringText(const WString& text) { parse(text); }

    void parse(const WString& text);
    const std::vector<WString>& getTokens() const { return m_tokens; }
    // Each tag name to the index of its last token.
    const std::map<WString, int32_t>& getTags() const { return m_tags; }
    const WString& getPlainText() const { return m_plainText; }

private:
    std::vector<WString> m_tokens;
    std::map<WString, int32_t> m_tags;
    WString m_plainText;
};

struct ArgStringRecord {
    ArgStringText text;
    HyperTextStyleTable attributes;
};

class ArgStringTable : public QCC::Singleton<ArgStringTable> {
public:
    using RecordRef = std::pair<const ArgStringText&, const HyperTextStyleTable&>;

    // Loads the game's file at once.
    ArgStringTable();
    // Loads the given file instead (tests, tools).
    explicit ArgStringTable(const std::string& gamePath);

    // False (the table left empty) when the file does not open.
    bool load(const std::string& gamePath);
    // Replaces an earlier record of the key.
    void addRecord(const std::string& key, const WString& text, const WString& attributes);
    // The record of the key in any letter case, or the shared empty record.
    const ArgStringRecord& findRecord(const std::string& key) const;
    RecordRef getRecord(const std::string& key) const;
    size_t size() const { return m_records.size(); }

    // Appends the widgets of the text to the element; neither clears nor
    // lays it out. Unless useGivenColour is set the style's def colour rules.
    static void formatHyperText(gui_elements::HyperTextGuiElement* element, const ArgStringText& text,
        const HyperTextStyleTable& style, bool useGivenColour, float red, float green, float blue,
        float alpha);
    // The record of the key formatted into the element.
    void fillHyperText(const std::string& key, gui_elements::HyperTextGuiElement* element) const;

private:
    std::map<std::string, ArgStringRecord> m_records;
};
