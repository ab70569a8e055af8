/*
 * Parses a command line held as one text against entries registered on a Parser. Parser::parse
 * walks the text with one cursor. A word starting with a dash is looked up among the short or long
 * keys, and that entry's parse reads what follows; any other word goes to the next unfilled
 * positional parameter. Every entry reads its values through skipWhiteSpace and readValue and
 * leaves the cursor after them. Mandatory entries and parameters are checked only once the whole
 * text is read, and any failure forgets what was given, so isGiven is false for every entry until
 * a parse succeeds.
 */
#include "foundation/cli/CLI.h"

#include "foundation/log/Log.h"

#include <algorithm>

namespace CLI {
namespace {

// Vertical tab and form feed count as white space too, besides blank, tab, carriage return and
// line feed.
bool isWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// ASCII only: option names are plain letters and digits whatever the code page.
bool isLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

void skipWhiteSpace(const std::string& text, size_t& cursor)
{
    while (cursor < text.size() && isWhite(text[cursor])) {
        ++cursor;
    }
}

std::string readValue(const std::string& text, size_t& cursor)
{
    // At the end of the text the value is empty and the cursor stays where it is.
    if (cursor >= text.size()) {
        return std::string();
    }
    // A quoted value keeps its inner white space and drops both quotes; for `"a b" c` at cursor 0
    // the close is at 4, the value is "a b" and the cursor ends at 5, on the blank.
    if (text[cursor] == '"') {
        const size_t close = text.find('"', cursor + 1);
        if (close == std::string::npos) {
            // The column is one-based, the cursor plus one.
            logWarning("command line: the quote at column %zu is never closed; the value runs to the end",
                cursor + 1);
            std::string value = text.substr(cursor + 1);
            cursor = text.size();
            return value;
        }
        std::string value = text.substr(cursor + 1, close - cursor - 1);
        cursor = close + 1;
        return value;
    }
    // An unquoted value runs to the next white space, so a dash inside it, as in "a-b", stays part
    // of the value.
    const size_t begin = cursor;
    while (cursor < text.size() && !isWhite(text[cursor])) {
        ++cursor;
    }
    return text.substr(begin, cursor - begin);
}

// Reads no text and always succeeds, so a Switch, which keeps this, only marks itself given.
ParseResult Entry::parse(const std::string&, size_t&)
{
    return {};
}

std::string NamedEntry::usageFragment() const
{
    // A mandatory entry shows as " --name", an optional one as " [--name]".
    return isMandatory() ? " --" + getLongName() : " [--" + getLongName() + "]";
}

SharedPtr<Parameter<>> Option::addParameter(const std::string& name)
{
    SharedPtr<Parameter<>> parameter(new Parameter<>(name));
    m_parameters.push_back(parameter);
    return parameter;
}

std::string Option::usageFragment() const
{
    // For an optional option mapName with a parameter map_name this gives " [--mapName map_name]";
    // each parameter's fragment brings its own leading space.
    std::string fragment = " ";
    if (!isMandatory()) {
        fragment += "[";
    }
    fragment += "--" + getLongName();
    for (const SharedPtr<Entry>& parameter : m_parameters) {
        fragment += parameter->usageFragment();
    }
    if (!isMandatory()) {
        fragment += "]";
    }
    return fragment;
}

ParseResult Option::parse(const std::string& text, size_t& cursor)
{
    // m_received describes only this parse.
    m_received.clear();
    for (const SharedPtr<Entry>& parameter : m_parameters) {
        ParseResult result = parameter->parse(text, cursor);
        // A parameter that found no value is skipped, not an error; any other failure ends the
        // option's parse at once with that parameter's result.
        if (result.code == PARSE_OK) {
            m_received.push_back(parameter);
        } else if (result.code != PARSE_NO_VALUE) {
            return result;
        }
        // Parameter::parse has already skipped white space, so the cursor sits on the next word;
        // reading stops at the end of the text or at a word starting with a dash, which belongs to
        // the next option.
        if (cursor >= text.size() || text[cursor] == '-') {
            break;
        }
    }
    // Only the first mandatory parameter not received is reported, by its name.
    for (const SharedPtr<Entry>& parameter : m_parameters) {
        if (parameter->isMandatory()
            && std::find(m_received.begin(), m_received.end(), parameter) == m_received.end()) {
            return { PARSE_PARAMETER_OMITTED, parameter->getDescription() };
        }
    }
    return {};
}

SharedPtr<Switch> Parser::addSwitch(
    const std::string& shortName, const std::string& longName, const std::string& description)
{
    SharedPtr<Switch> entry(new Switch(shortName, longName, description));
    addEntry(entry);
    return entry;
}

SharedPtr<Option> Parser::addOption(
    const std::string& shortName, const std::string& longName, const std::string& description)
{
    SharedPtr<Option> entry(new Option(shortName, longName, description));
    addEntry(entry);
    return entry;
}

void Parser::addEntry(const SharedPtr<Entry>& entry)
{
    if (!entry) {
        return;
    }
    if (!entry->isNamed()) {
        m_positional.push_back(entry);
        return;
    }
    // isNamed being true is what makes this cast valid.
    const NamedEntry& named = static_cast<const NamedEntry&>(*entry);
    if (!named.getShortName().empty()) {
        // An entry with both names is stored twice, under "-s" and "--strateg" say, and of two
        // entries sharing a key the later replaces the earlier.
        m_shortKeys["-" + named.getShortName()] = entry;
    }
    if (!named.getLongName().empty()) {
        m_longKeys["--" + named.getLongName()] = entry;
    }
}

void Parser::reset()
{
    m_givenKeys.clear();
    m_filled.clear();
    m_errorCode = PARSE_OK;
    m_errorText.clear();
}

bool Parser::fail(int code, const std::string& text)
{
    // Resetting first drops whatever the partial parse had already given.
    reset();
    m_errorCode = code;
    m_errorText = text;
    return false;
}

bool Parser::parse(const std::string& text)
{
    reset();
    size_t cursor = 0;
    for (;;) {
        skipWhiteSpace(text, cursor);
        if (cursor >= text.size()) {
            break;
        }
        // next is zero at the end of the text, so a lone trailing "-" takes the incomplete-option
        // branch.
        const char next = cursor + 1 < text.size() ? text[cursor + 1] : 0;
        if (text[cursor] == '-') {
            std::string key;
            const std::map<std::string, SharedPtr<Entry>>* keys = nullptr;
            if (next == '-') {
                // A long key is "--" plus the run of ASCII letters and digits after it;
                // "--map-name" yields the key "--map" and leaves "-name" to be read next.
                size_t end = cursor + 2;
                while (end < text.size() && isLetterOrDigit(text[end])) {
                    ++end;
                }
                if (end == cursor + 2) {
                    return fail(PARSE_INCOMPLETE_OPTION, std::string());
                }
                key = text.substr(cursor, end - cursor);
                keys = &m_longKeys;
            } else if (isLetterOrDigit(next)) {
                // A short key is one dash and one character, so "-se" gives the key "-s" and
                // leaves "e" to be read as a positional word.
                key = text.substr(cursor, 2);
                keys = &m_shortKeys;
            } else {
                return fail(PARSE_INCOMPLETE_OPTION, std::string());
            }
            auto found = keys->find(key);
            if (found == keys->end()) {
                return fail(PARSE_UNKNOWN_OPTION, key);
            }
            // The cursor moves past the key before the entry reads its values.
            cursor += key.size();
            const ParseResult result = found->second->parse(text, cursor);
            if (result.code != PARSE_OK) {
                return fail(result.code, result.text);
            }
            // A multimap, so a key given twice is recorded twice; isGiven only asks whether it is
            // present.
            m_givenKeys.emplace(key, found->second);
            continue;
        }
        // Words that are not options fill positional parameters in registration order; one word
        // more than there are parameters is an error.
        if (m_filled.size() >= m_positional.size()) {
            return fail(PARSE_TOO_MANY_PARAMETERS, std::string());
        }
        const SharedPtr<Entry>& parameter = m_positional[m_filled.size()];
        const ParseResult result = parameter->parse(text, cursor);
        if (result.code != PARSE_OK) {
            return fail(result.code, result.text);
        }
        m_filled.push_back(parameter);
    }
    // Because mandatory named entries are checked only now, their place on the line does not
    // matter; an entry under both keys is checked twice with the same answer.
    for (const auto* keys : { &m_shortKeys, &m_longKeys }) {
        for (const auto& [key, entry] : *keys) {
            if (entry->isMandatory() && !isGiven(entry)) {
                return fail(PARSE_ENTRY_OMITTED, static_cast<const NamedEntry&>(*entry).getLongName());
            }
        }
    }
    for (const SharedPtr<Entry>& parameter : m_positional) {
        if (parameter->isMandatory()
            && std::find(m_filled.begin(), m_filled.end(), parameter) == m_filled.end()) {
            return fail(PARSE_PARAMETER_OMITTED, parameter->getDescription());
        }
    }
    return true;
}

bool Parser::isGiven(const SharedPtr<Entry>& entry) const
{
    if (!entry) {
        return false;
    }
    if (!entry->isNamed()) {
        return std::find(m_filled.begin(), m_filled.end(), entry) != m_filled.end();
    }
    const NamedEntry& named = static_cast<const NamedEntry&>(*entry);
    // Either key counts: "-h" and "--help" both make help given.
    if (!named.getShortName().empty() && m_givenKeys.count("-" + named.getShortName()) != 0) {
        return true;
    }
    return !named.getLongName().empty() && m_givenKeys.count("--" + named.getLongName()) != 0;
}

std::string Parser::usage() const
{
    std::string text;
    // Entries are walked in long-key order, so the line lists them alphabetically by long name,
    // then the positional parameters; an entry with only a short name appears in neither the line
    // nor the rows.
    for (const auto& [key, entry] : m_longKeys) {
        text += entry->usageFragment();
    }
    for (const SharedPtr<Entry>& parameter : m_positional) {
        text += parameter->usageFragment();
    }
    text += "\n\n";

    std::vector<std::pair<std::string, const Entry*>> rows;
    size_t width = 0;
    // width is the longest left column; with "-h, --help" at 10 characters and
    // "--testAdditionalName" at 20, every row is padded to 23 before its description.
    for (const auto& [key, entry] : m_longKeys) {
        const NamedEntry& named = static_cast<const NamedEntry&>(*entry);
        std::string left;
        if (!named.getShortName().empty()) {
            left = "-" + named.getShortName() + ", ";
        }
        left += key;
        width = std::max(width, left.size());
        rows.emplace_back(left, entry.get());
    }
    for (auto& [left, entry] : rows) {
        left.resize(width + 3, ' ');
        text += left + entry->getDescription() + "\n";
    }
    return text;
}

} // namespace CLI
