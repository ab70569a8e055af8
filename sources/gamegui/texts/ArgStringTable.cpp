/*
 * Reads the game's rich-text records and turns a text with its style into hypertext widgets. load
 * walks the file line by line as a small state machine over control lines. It gathers a key, a
 * text block and an attribute block, and stores a record only when the attribute block closes.
 * Each record keeps the text already cut into tokens by ArgStringText and the style already split
 * into sections by HyperTextStyleTable. formatHyperText then walks the tokens in order, using the
 * "def" section for plain runs and a slot's own section for each slot.
 */
#include "gamegui/texts/ArgStringTable.h"

#include "foundation/math/Color.h"
#include "foundation/text/NumberFormat.h"
#include "foundation/text/StringUtils.h"
#include "foundation/text/ValueConversions.h"
#include "gamegui/texts/CStringTable.h"
#include "gamegui/texts/WideTextFile.h"
#include "gui_elements/hypertext/HTBaseWidget.h"
#include "gui_elements/hypertext/HyperTextGuiElement.h"

namespace {

const char* const kArgStringsPath = "Data\\Texts\\argstrings.ast";
// Lines hold at most 10,000 characters; the reader is given room to spare.
constexpr size_t kArgLineLimit = 16384;

const WString kAttributesBegin = u"##ATTRIBUTES_BEGIN##";
const WString kAttributesEnd = u"##ATTRIBUTES_END##";

const WString kDefaults = u"def";
const WString kNewLineTag = u"nl";

// Absent lookups return a reference to this one static text, so getStyleValue can hand out
// references even when nothing is found.
const WString& emptyText()
{
    static const WString empty;
    return empty;
}

// Shared result for unknown keys, so findRecord and getRecord can always return a reference.
const ArgStringRecord& emptyRecord()
{
    static const ArgStringRecord empty;
    return empty;
}

// Record keys are stored lower-case and findRecord lowers its key too, so lookups ignore letter
// case.
std::string narrowKey(const WString& key)
{
    return toLower(wideToNarrow(key));
}

int32_t styleInteger(const WString& value)
{
    return parseInt32(wideToString(value).c_str());
}

float styleNumber(const WString& value)
{
    return static_cast<float>(parseDouble(wideToString(value).c_str()));
}

uint32_t styleColour(const WString& value)
{
    return colorToARGB(stringToColor(wideToString(value)));
}

} // namespace

void HyperTextStyleTable::parse(const WString& style)
{
    // Name and key characters below '0' (spaces, commas, periods) are dropped, which lets sections
    // be separated by ", ". Value characters are kept except '[', and ']' stores the value.
    // Example: "def%font=[Verdana8], gold%text=[a b]" gives def.font = "Verdana8" and gold.text =
    // "a b".
    enum class State { name, key, value };
    State state = State::name;
    WString section;
    WString key;
    WString value;
    for (const char16_t c : style) {
        switch (state) {
        case State::name:
            if (c == u'%') {
                state = State::key;
            } else if (c >= u'0') {
                section.push_back(c);
            }
            break;
        case State::key:
            if (c == u'=') {
                state = State::value;
            } else if (c >= u'0') {
                key.push_back(c);
            }
            break;
        case State::value:
            if (c == u']') {
                // A repeated section and key overwrites here; text after the last ']' is never
                // stored.
                m_sections[section][key] = value;
                section.clear();
                key.clear();
                value.clear();
                state = State::name;
            } else if (c != u'[') {
                value.push_back(c);
            }
            break;
        }
    }
}

const WString& getStyleValue(const WString& section, const HyperTextStyleTable& table, const WString& key)
{
    const auto found = table.getSections().find(section);
    if (found == table.getSections().end()) {
        return emptyText();
    }
    const auto value = found->second.find(key);
    return value != found->second.end() ? value->second : emptyText();
}

bool hasStyleValue(const WString& section, const HyperTextStyleTable& table, const WString& key)
{
    const auto found = table.getSections().find(section);
    return found != table.getSections().end() && found->second.count(key) != 0;
}

void ArgStringText::parse(const WString& text)
{
    m_tokens.clear();
    m_tags.clear();
    m_plainText.clear();
    // Example: "Hi {gold}\nBye" gives tokens "Hi ", "gold", "nl", "Bye" and tags gold→1, nl→2.
    WString run;
    const auto flushRun = [this, &run] {
        if (!run.empty()) {
            m_tokens.push_back(run);
        }
    };
    for (const char16_t c : text) {
        if (c == u'\n') {
            flushRun();
            run.clear();
            m_tokens.push_back(kNewLineTag);
            // Every line break shares the one "nl" tag, which keeps only the last break's index.
            m_tags[kNewLineTag] = static_cast<int32_t>(m_tokens.size()) - 1;
        } else if (c == u'{') {
            flushRun();
            run.clear();
        } else if (c == u'}') {
            flushRun();
            // The run just pushed is the slot name, so its index is size − 1; a repeated slot
            // keeps its latest position.
            m_tags[run] = static_cast<int32_t>(m_tokens.size()) - 1;
            run.clear();
        } else {
            run.push_back(c);
        }
    }
    flushRun();
    // The plain text joins every token, slot names and "nl" included.
    for (const WString& token : m_tokens) {
        m_plainText += token;
    }
}

ArgStringTable::ArgStringTable()
    : ArgStringTable(kArgStringsPath)
{
}

ArgStringTable::ArgStringTable(const std::string& gamePath)
{
    load(gamePath);
}

bool ArgStringTable::load(const std::string& gamePath)
{
    WideLineReader reader;
    if (!reader.open(gamePath)) {
        return false;
    }
    // The first line is read and dropped before records begin.
    reader.readLine(kArgLineLimit);
    WString current;
    WString key;
    WString text;
    WString attributes;
    // current holds the control line still to be handled; an empty current means the next line
    // must be read, and that is also where the previous record's text and attributes are reset.
    while (!reader.atEnd()) {
        if (current.empty()) {
            current = reader.readLine(kArgLineLimit);
            text.clear();
            attributes.clear();
        } else if (current == kNewRecordMark) {
            // The key line follows the record mark directly; the line after it becomes the next
            // control line.
            key = reader.readLine(kArgLineLimit);
            current = reader.readLine(kArgLineLimit);
        } else if (current == kTextBeginMark) {
            while (true) {
                // atEnd is checked before reading, so a block left open at end of file ends the
                // loop without adding a record.
                const bool last = reader.atEnd();
                const WString line = reader.readLine(kArgLineLimit);
                if (line == kTextEndMark) {
                    current = reader.readLine(kArgLineLimit);
                    break;
                }
                if (last) {
                    current.clear();
                    break;
                }
                // Lines of a text block are joined with '\n', which ArgStringText later turns into
                // "nl" tokens.
                if (!text.empty()) {
                    text.push_back(u'\n');
                }
                text += line;
            }
        } else if (current == kAttributesBegin) {
            while (true) {
                const bool last = reader.atEnd();
                const WString line = reader.readLine(kArgLineLimit);
                if (line == kAttributesEnd) {
                    // Only a closed attribute block adds a record. key is never cleared, so a text
                    // and attribute block with no new record mark before it is stored under the
                    // previous key.
                    addRecord(narrowKey(key), text, attributes);
                    current.clear();
                    break;
                }
                if (last) {
                    current.clear();
                    break;
                }
                // Attribute lines are joined with no separator; the style parser needs none.
                attributes += line;
            }
        } else {
            // A stray line where a control line belongs: skipped, so the
            // reader always moves on.
            reader.warnOnce("a line stands where a control line should; such lines are skipped");
            current = reader.readLine(kArgLineLimit);
        }
    }
    // True once the file opens, however many records were read.
    return true;
}

void ArgStringTable::addRecord(const std::string& key, const WString& text, const WString& attributes)
{
    // operator[] creates the record or reuses the existing one, whose text and attributes are then
    // replaced whole.
    ArgStringRecord& record = m_records[toLower(key)];
    record.text = ArgStringText(text);
    record.attributes = HyperTextStyleTable(attributes);
}

const ArgStringRecord& ArgStringTable::findRecord(const std::string& key) const
{
    const auto found = m_records.find(toLower(key));
    return found != m_records.end() ? found->second : emptyRecord();
}

ArgStringTable::RecordRef ArgStringTable::getRecord(const std::string& key) const
{
    const ArgStringRecord& record = findRecord(key);
    // The pair refers to the stored record or the shared empty one, not to copies.
    return { record.text, record.attributes };
}

void ArgStringTable::formatHyperText(gui_elements::HyperTextGuiElement* element, const ArgStringText& text,
    const HyperTextStyleTable& style, bool useGivenColour, float red, float green, float blue, float alpha)
{
    if (element == nullptr) {
        return;
    }
    // Style values here come only from the "def" section; an absent key yields the empty text.
    const uint32_t colour = useGivenColour ? colorToARGB(Color(red, green, blue, alpha))
                                           : styleColour(getStyleValue(kDefaults, style, u"color"));
    const std::string font = wideToString(getStyleValue(kDefaults, style, u"font"));
    const int32_t tab = styleInteger(getStyleValue(kDefaults, style, u"tab"));
    const int32_t indent = styleInteger(getStyleValue(kDefaults, style, u"ind"));
    const std::string shadow = wideToString(getStyleValue(kDefaults, style, u"shadow"));
    const std::vector<WString>& tokens = text.getTokens();
    // The tab is added once, before the first token.
    if (tab != 0 && !tokens.empty()) {
        element->addTab(static_cast<float>(tab));
    }
    for (const WString& token : tokens) {
        // Tokens are told apart by their text alone, so a plain run equal to a slot name is
        // formatted as that slot too.
        if (text.getTags().count(token) == 0) {
            element->addText(std::string(), token, font, std::string(), colour, indent, shadow);
        } else if (token == kNewLineTag) {
            element->addNewLine();
        } else if (hasStyleValue(token, style, u"picture")) {
            gui_elements::ht_elem::HTPicWidget* picture = element->addPicture(wideToString(token),
                wideToString(getStyleValue(token, style, u"picture")), std::string(),
                styleInteger(getStyleValue(token, style, u"picwidth")),
                styleInteger(getStyleValue(token, style, u"picheight")));
            if (picture != nullptr) {
                picture->offsetX = styleNumber(getStyleValue(token, style, u"shift_x"));
                picture->offsetY = styleNumber(getStyleValue(token, style, u"shift_y"));
            }
        } else {
            // Font and colour fall back to the def values; shadow comes from the slot's own
            // section only.
            const std::string slotFont = hasStyleValue(token, style, u"font")
                ? wideToString(getStyleValue(token, style, u"font"))
                : font;
            const uint32_t slotColour = hasStyleValue(token, style, u"color")
                ? styleColour(getStyleValue(token, style, u"color"))
                : colour;
            // Text comes from the slot's text key, else from the string table through ids_string,
            // else the slot name itself. Example: "Cost: {gold}" with "gold%text=[100]" shows
            // "Cost: 100", the second run named gold.
            WString slotText = token;
            if (hasStyleValue(token, style, u"text")) {
                slotText = getStyleValue(token, style, u"text");
            } else if (hasStyleValue(token, style, u"ids_string")) {
                slotText = CStringTable::instance().getText(
                    wideToString(getStyleValue(token, style, u"ids_string")));
            }
            element->addText(wideToString(token), slotText, slotFont, std::string(), slotColour, indent,
                wideToString(getStyleValue(token, style, u"shadow")));
        }
    }
    // A non-empty text always ends with a line break, so a text appended next starts on its own
    // line.
    if (!tokens.empty()) {
        element->addNewLine();
    }
}

void ArgStringTable::fillHyperText(const std::string& key, gui_elements::HyperTextGuiElement* element) const
{
    const ArgStringRecord& record = findRecord(key);
    // The colour arguments are ignored because useGivenColour is false; the record's def colour
    // applies.
    formatHyperText(element, record.text, record.attributes, false, 1.0f, 1.0f, 1.0f, 1.0f);
}
