/*
 * Keeps a process-wide map from class name to ParamDictionary; each dictionary holds its
 * definitions in order plus a name-to-command map, and a StringInterface routes every get, set and
 * copy through the dictionary pointer that createParamDictionary cached.
 */
#include "gui_elements/elements/StringInterface.h"

namespace {

// Class name -> dictionary. Nodes of a map never move, so objects keep
// plain pointers to their dictionary.
std::map<std::string, ParamDictionary>& dictionaryRegistry()
{
    // A function-local static is built on its first call, so it exists whenever the first element
    // asks for its dictionary.
    static std::map<std::string, ParamDictionary> registry;
    return registry;
}

} // namespace

void ParamDictionary::addParameter(const ParameterDef& definition, const ParamCommand* command)
{
    m_parameters.push_back(definition);
    m_commands[definition.name] = command;
}

void ParamDictionary::addParameters(std::initializer_list<Row> rows)
{
    for (const Row& row : rows) {
        addParameter(ParameterDef { row.name, row.help, row.type }, row.command);
    }
}

const ParamCommand* ParamDictionary::getParamCommand(const std::string& name) const
{
    auto it = m_commands.find(name);
    return it != m_commands.end() ? it->second : nullptr;
}

bool StringInterface::createParamDictionary(const std::string& className)
{
    m_dictionaryName = className;
    // try_emplace adds an empty dictionary only for a new name; an existing one is left untouched
    // and simply made current.
    auto [it, created] = dictionaryRegistry().try_emplace(className);
    m_dictionary = &it->second;
    return created;
}

bool StringInterface::setParameter(const std::string& name, const std::string& value)
{
    const ParamCommand* command = m_dictionary != nullptr ? m_dictionary->getParamCommand(name) : nullptr;
    if (command == nullptr) {
        return false;
    }
    // The command casts this to the class it was written for, so the object must belong to the
    // class the dictionary was filled for.
    command->doSet(this, value);
    return true;
}

std::string StringInterface::getParameter(const std::string& name) const
{
    const ParamCommand* command = m_dictionary != nullptr ? m_dictionary->getParamCommand(name) : nullptr;
    return command != nullptr ? command->doGet(this) : std::string();
}

void StringInterface::copyParametersTo(StringInterface* destination) const
{
    if (m_dictionary == nullptr || destination == nullptr) {
        return;
    }
    for (const ParameterDef& definition : m_dictionary->getParameters()) {
        // Values pass through text, so a float keeps only the digits its command prints; names the
        // destination's dictionary lacks are skipped, since setParameter returns false for them.
        destination->setParameter(definition.name, getParameter(definition.name));
    }
}
