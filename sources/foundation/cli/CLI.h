// The command-line parser: switches, options with values and positional
// parameters, read from the command line as one text.
//
// Entries are shared handles registered on a Parser; a named entry is found
// by "-" + its short name and "--" + its long name. A failed parse leaves an
// error code and text (ParseCode) and never throws. Values in double quotes
// may hold white space; there is no escape inside them.
#pragma once

#include "foundation/SharedPtr.h"

#include <cstddef>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace CLI {

// Bit 0 of an entry's flags.
constexpr int kMandatory = 1;

// Codes of a parse result.
enum ParseCode {
    PARSE_OK = 0,
    PARSE_NO_VALUE = 1, // an optional value parameter found no value
    PARSE_ENTRY_OMITTED = 2, // text: the long name
    PARSE_PARAMETER_OMITTED = 4, // text: the parameter's name, or empty at the end of the text
    PARSE_INCOMPLETE_OPTION = 5, // "-" or "--" without a letter or digit after it
    PARSE_UNKNOWN_OPTION = 6, // text: the option as typed, dashes included
    PARSE_TOO_MANY_PARAMETERS = 7, // a word no positional parameter is left for
};

struct ParseResult {
    int code = PARSE_OK;
    std::string text;
};

class Entry {
public:
    Entry(const std::string& description, int flags)
        : m_description(description)
        , m_flags(flags)
    {
    }
    virtual ~Entry() = default;

    virtual bool isNamed() const { return false; }
    // This entry's part of the usage line.
    virtual std::string usageFragment() const = 0;
    // Reads the entry's values from `text` at `cursor` and moves the cursor
    // past them. The base reads nothing.
    virtual ParseResult parse(const std::string& text, size_t& cursor);

    const std::string& getDescription() const { return m_description; }
    int getFlags() const { return m_flags; }
    bool isMandatory() const { return (m_flags & kMandatory) != 0; }
    void setMandatory(bool mandatory)
    {
        m_flags = mandatory ? (m_flags | kMandatory) : (m_flags & ~kMandatory);
    }

private:
    std::string m_description;
    int m_flags;
};

class NamedEntry : public Entry {
public:
    NamedEntry(const std::string& shortName, const std::string& longName, const std::string& description)
        : Entry(description, 0)
        , m_shortName(shortName)
        , m_longName(longName)
    {
    }

    bool isNamed() const override { return true; }
    std::string usageFragment() const override;

    const std::string& getShortName() const { return m_shortName; }
    const std::string& getLongName() const { return m_longName; }

private:
    std::string m_shortName;
    std::string m_longName;
};

class Switch : public NamedEntry {
public:
    using NamedEntry::NamedEntry;
};

// Skips blanks, tabs, carriage returns and line feeds.
void skipWhiteSpace(const std::string& text, size_t& cursor);
// One value at the cursor: up to the closing double quote (which is
// consumed) when it starts with one, else up to the next white space. A
// quote that is never closed takes the rest of the text, with a warning.
std::string readValue(const std::string& text, size_t& cursor);

// A parameter that takes up to `Count` values of type `Value`; its
// description is its name. Constructed mandatory.
template <class Value = std::string, int Count = 1> class Parameter : public Entry {
    static_assert(std::is_same_v<Value, std::string>, "command-line values are byte strings");
    static_assert(Count >= 1);

public:
    explicit Parameter(const std::string& name)
        : Entry(name, kMandatory)
    {
    }

    std::string usageFragment() const override
    {
        return isMandatory() ? " " + getDescription() : " [" + getDescription() + "]";
    }

    ParseResult parse(const std::string& text, size_t& cursor) override
    {
        for (;;) {
            skipWhiteSpace(text, cursor);
            if (cursor < text.size() && (text[cursor] == '-' || static_cast<int>(m_values.size()) >= Count)) {
                return {};
            }
            if (cursor >= text.size()) {
                if (!m_values.empty()) {
                    return {};
                }
                return { isMandatory() ? PARSE_PARAMETER_OMITTED : PARSE_NO_VALUE, std::string() };
            }
            m_values.push_back(readValue(text, cursor));
        }
    }

    const std::vector<Value>& getValues() const { return m_values; }
    // The first value, or the empty text.
    Value getValue() const { return m_values.empty() ? Value() : m_values.front(); }
    void clearValues() { m_values.clear(); }

private:
    std::vector<Value> m_values;
};

class Option : public NamedEntry {
public:
    using NamedEntry::NamedEntry;

    // Appends a new mandatory value parameter and returns it.
    SharedPtr<Parameter<>> addParameter(const std::string& name);

    std::string usageFragment() const override;
    // Reads the value parameters in order; see CLI.cpp.
    ParseResult parse(const std::string& text, size_t& cursor) override;

    const std::vector<SharedPtr<Entry>>& getParameters() const { return m_parameters; }
    // The parameters that took part in the last parse.
    const std::vector<SharedPtr<Entry>>& getReceived() const { return m_received; }

private:
    std::vector<SharedPtr<Entry>> m_parameters;
    std::vector<SharedPtr<Entry>> m_received;
};

class Parser {
public:
    Parser() = default;

    // An empty short name means none. The new entry is already added.
    SharedPtr<Switch> addSwitch(
        const std::string& shortName, const std::string& longName, const std::string& description);
    SharedPtr<Option> addOption(
        const std::string& shortName, const std::string& longName, const std::string& description);
    // An unnamed entry becomes the next positional parameter; a named one is
    // stored under its short and long keys, replacing an entry of the same key.
    void addEntry(const SharedPtr<Entry>& entry);

    // Parses the arguments after the program name, as one text. True on
    // success; false with the error code and text set.
    bool parse(const std::string& text);
    // Whether the last parse gave the entry (a named one by either key).
    bool isGiven(const SharedPtr<Entry>& entry) const;
    // The usage line of all entries, then one described row per long key.
    std::string usage() const;
    // Forgets the given keys, the filled parameters and the error.
    void reset();

    int getErrorCode() const { return m_errorCode; }
    const std::string& getErrorText() const { return m_errorText; }

private:
    bool fail(int code, const std::string& text);

    std::map<std::string, SharedPtr<Entry>> m_shortKeys;
    std::map<std::string, SharedPtr<Entry>> m_longKeys;
    std::multimap<std::string, SharedPtr<Entry>> m_givenKeys;
    std::vector<SharedPtr<Entry>> m_positional;
    std::vector<SharedPtr<Entry>> m_filled;
    int m_errorCode = PARSE_OK;
    std::string m_errorText;
};

} // namespace CLI
