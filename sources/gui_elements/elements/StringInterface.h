// Named attributes readable and writable as text: every GUI element exposes
// its settings this way, so overlay scripts, template copies and Lua set them
// by name ("left", "material", "caption", ...).
//
// Each element class has one ParamDictionary, shared by all its objects and
// kept in a process-wide registry under the class name ("PanelGuiElement").
// The first object of a class creates and fills it; the dictionaries live
// until the process ends, so the pointer an object caches stays valid.
// Commands are stateless objects with one static instance per attribute.
// Main thread only.
#pragma once

#include "foundation/text/ValueConversions.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// Type codes of ParameterDef.
enum ParameterType : int32_t {
    PT_BOOL = 0,
    PT_REAL = 1,
    PT_STRING = 8,
};

struct ParameterDef {
    std::string name;
    std::string description; // help text
    int32_t type = PT_STRING;
};

class StringInterface;

// One attribute of one element class. The target is the element the command
// was registered for; each command casts it to the class it was written for.
class ParamCommand {
public:
    virtual std::string doGet(const StringInterface* target) const = 0;
    virtual void doSet(StringInterface* target, const std::string& value) const = 0;

protected:
    ~ParamCommand() = default; // static instances, never deleted through the interface
};

class ParamDictionary {
public:
    // One row of an element class's attribute table.
    struct Row {
        const char* name;
        const char* help;
        int32_t type;
        const ParamCommand* command;
    };

    // Appends the definition and maps its name to the command; a second
    // registration of a name adds a second definition and replaces the command.
    void addParameter(const ParameterDef& definition, const ParamCommand* command);
    // addParameter for each row, in the table's order.
    void addParameters(std::initializer_list<Row> rows);
    // Null when the name has no command.
    const ParamCommand* getParamCommand(const std::string& name) const;
    // In registration order.
    const std::vector<ParameterDef>& getParameters() const { return m_parameters; }

private:
    std::vector<ParameterDef> m_parameters;
    std::map<std::string, const ParamCommand*> m_commands;
};

class StringInterface {
public:
    virtual ~StringInterface() = default;

    // Runs the named command's setter; false (nothing done) when the object
    // has no dictionary or the dictionary no such command.
    virtual bool setParameter(const std::string& name, const std::string& value);
    // The named command's getter, or "" when there is none.
    virtual std::string getParameter(const std::string& name) const;
    // Sets every parameter of this object's dictionary, in registration
    // order, on the destination to this object's value.
    virtual void copyParametersTo(StringInterface* destination) const;

    // The dictionary of the object's class, or null before its class made one.
    ParamDictionary* getParamDictionary() const { return m_dictionary; }
    const std::string& getParamDictionaryName() const { return m_dictionaryName; }

protected:
    StringInterface() = default;
    StringInterface(const StringInterface&) = default;
    StringInterface& operator=(const StringInterface&) = default;

    // Makes the class's dictionary current for this object. True when the
    // registry had none under the name (it is then created empty and the
    // caller fills it), false when it existed already.
    bool createParamDictionary(const std::string& className);

private:
    std::string m_dictionaryName;
    ParamDictionary* m_dictionary = nullptr;
};

// Attribute commands over one field of a widget class, bound at start-up to
// plain accessor members: doGet formats the getter's value (numbers with 6
// significant digits, booleans "true"/"false", colours as four numbers),
// doSet reads the text (atof; "true" or "1"; three or four numbers) and
// calls the setter.
template <class Widget> class CCmdFloat : public ParamCommand {
public:
    using Getter = float (Widget::*)() const;
    using Setter = void (Widget::*)(float);
    CCmdFloat(Getter getter, Setter setter)
        : m_getter(getter)
        , m_setter(setter)
    {
    }
    std::string doGet(const StringInterface* target) const override
    {
        return floatToText((static_cast<const Widget*>(target)->*m_getter)());
    }
    void doSet(StringInterface* target, const std::string& value) const override
    {
        (static_cast<Widget*>(target)->*m_setter)(stringToFloat(value));
    }

private:
    Getter m_getter;
    Setter m_setter;
};

template <class Widget> class CCmdString : public ParamCommand {
public:
    using Getter = const std::string& (Widget::*)() const;
    using Setter = void (Widget::*)(const std::string&);
    CCmdString(Getter getter, Setter setter)
        : m_getter(getter)
        , m_setter(setter)
    {
    }
    std::string doGet(const StringInterface* target) const override
    {
        return (static_cast<const Widget*>(target)->*m_getter)();
    }
    void doSet(StringInterface* target, const std::string& value) const override
    {
        (static_cast<Widget*>(target)->*m_setter)(value);
    }

private:
    Getter m_getter;
    Setter m_setter;
};

template <class Widget> class CCmdBool : public ParamCommand {
public:
    using Getter = bool (Widget::*)() const;
    using Setter = void (Widget::*)(bool);
    CCmdBool(Getter getter, Setter setter)
        : m_getter(getter)
        , m_setter(setter)
    {
    }
    std::string doGet(const StringInterface* target) const override
    {
        return (static_cast<const Widget*>(target)->*m_getter)() ? "true" : "false";
    }
    void doSet(StringInterface* target, const std::string& value) const override
    {
        (static_cast<Widget*>(target)->*m_setter)(stringToBool(value));
    }

private:
    Getter m_getter;
    Setter m_setter;
};

// Colours: the getter may return the colour or a reference to it.
template <class Widget, class Result = const Color&> class CCmdColour : public ParamCommand {
public:
    using Getter = Result (Widget::*)() const;
    using Setter = void (Widget::*)(const Color&);
    CCmdColour(Getter getter, Setter setter)
        : m_getter(getter)
        , m_setter(setter)
    {
    }
    std::string doGet(const StringInterface* target) const override
    {
        return colorToString((static_cast<const Widget*>(target)->*m_getter)());
    }
    void doSet(StringInterface* target, const std::string& value) const override
    {
        (static_cast<Widget*>(target)->*m_setter)(stringToColor(value));
    }

private:
    Getter m_getter;
    Setter m_setter;
};
