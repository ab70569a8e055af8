/*
 * Keeps the game's message log, an ordered list of owned SLMessage records. Each record holds a
 * type, a text key, a wide source, a date and named arguments that carry a value and a click
 * script. addMessage and postGameMessage append records stamped with the current game date and set
 * the manager's changed flag. Saving writes each message as a "Message_i" node holding a byte
 * chunk (type, key, source), a date and numbered argument chunks. Loading reads those chunks, or
 * plain named child attributes when no chunk loads, and rebuilds arguments in the order of their
 * node numbers.
 */
#include "StrategicLevel/messages/SLMessageManager.h"

#include "StrategicLevel/actors/SLSquad.h"
#include "StrategicLevel/game/SLGame.h"
#include "StrategicLevel/map/GameDate.h"
#include "commands/storeable/NetDataChunk.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/text/LuaQuote.h"

#include <climits>

namespace {

// The chunk of a message or argument: a field that would pass the
// 10000-byte payload is left out whole, never cut.
class MessageChunk {
public:
    // m_used counts every byte written, and fits compares it against the chunk's payload size.
    void put(const void* bytes, uint32_t count)
    {
        m_used += count;
        m_writer.put(bytes, count);
    }
    bool fits(uint32_t count) const { return m_used + count <= NetDataChunk::kPayloadSize; }
    void putText(const std::string& text)
    {
        // A text that is too long for its 16-bit length, or that would overflow the payload, is
        // left out together with its length.
        if (text.size() > UINT16_MAX || !fits(2 + static_cast<uint32_t>(text.size()))) {
            return;
        }
        const auto length = static_cast<uint16_t>(text.size());
        put(&length, sizeof(length));
        put(text.data(), length);
    }
    void putText(const WString& text)
    {
        // Each UTF-16 unit costs two bytes, so a 3-unit text needs 2 + 6 = 8 bytes.
        if (text.size() > UINT16_MAX || !fits(2 + 2 * static_cast<uint32_t>(text.size()))) {
            return;
        }
        const auto length = static_cast<uint16_t>(text.size());
        put(&length, sizeof(length));
        for (const char16_t unit : text) {
            // Written low byte first, whatever the host order is; getMessageWText puts them back
            // together the same way.
            const uint8_t bytes[2] = { static_cast<uint8_t>(unit & 0xFF), static_cast<uint8_t>(unit >> 8) };
            put(bytes, 2);
        }
    }
    void store(const Attr::AttributeHandle& parent, const std::string& name) const
    {
        m_writer.store(parent, name);
    }

private:
    SLSaveNodes::Writer m_writer;
    uint32_t m_used = 0;
};

std::string getMessageText(SLSaveNodes::Reader& chunk)
{
    uint16_t length = 0;
    chunk.get(&length, sizeof(length));
    // Reads exactly the number of bytes the length prefix gives.
    std::string text(length, '\0');
    chunk.get(text.data(), length);
    return text;
}

WString getMessageWText(SLSaveNodes::Reader& chunk)
{
    uint16_t length = 0;
    chunk.get(&length, sizeof(length));
    WString text(length, u'\0');
    for (char16_t& unit : text) {
        uint8_t bytes[2] = {};
        chunk.get(bytes, 2);
        // Bytes {0x41, 0x00} become u'A'.
        unit = static_cast<char16_t>(bytes[0] | (bytes[1] << 8));
    }
    return text;
}

} // namespace

// --- SLMessage -------------------------------------------------------------------

SLMessage::SLMessage()
{
    // Holds until addMessage stamps the game's date; a message made without a game keeps this
    // date.
    date.wYear = 0;
    date.wMonth = 1;
    date.wDay = 1;
}

void SLMessage::addArgument(const std::string& name, const WString& value, const std::string& script)
{
    arguments.push_back(std::make_unique<SLMessageArg>(SLMessageArg { name, value, script }));
}

void SLMessage::save(const Attr::AttributeHandle& node) const
{
    MessageChunk chunk;
    // Field order is type, key, source; load reads them back in this same order.
    chunk.put(&type, sizeof(type));
    chunk.putText(textKey);
    chunk.putText(source);
    chunk.store(node, "SLMessage");
    storeDate(date, Attr::createChild(node, Attr::TYPE_STRING, "Date"));
    // A message without arguments gets no "Arguments" node, and load then leaves its arguments as
    // they are.
    if (arguments.empty()) {
        return;
    }
    const Attr::AttributeHandle list = Attr::createChild(node, Attr::TYPE_OBJECT, "Arguments");
    for (size_t i = 0; i < arguments.size(); ++i) {
        const SLMessageArg& argument = *arguments[i];
        MessageChunk fields;
        // Argument chunks hold name, script, value in that order, which load reads back in the
        // same order.
        fields.putText(argument.name);
        fields.putText(argument.script);
        fields.putText(argument.value);
        fields.store(Attr::createChild(list, Attr::TYPE_OBJECT, std::to_string(i)), "SLMessageArg");
    }
}

void SLMessage::load(const Attr::AttributeHandle& node)
{
    SLSaveNodes::Reader chunk;
    if (chunk.load(Attr::findChild(node, "SLMessage"), "messages")) {
        chunk.get(&type, sizeof(type));
        textKey = getMessageText(chunk);
        source = getMessageWText(chunk);
    } else {
        type = SLSaveNodes::getInteger(node, "Type", type);
        textKey = SLSaveNodes::getString(node, "Ids");
        source = getAttributeWString(Attr::findChild(node, "Source"), WString());
    }
    restoreDate(date, Attr::findChild(node, "Date"));
    const Attr::AttributeHandle& list = Attr::findChild(node, "Arguments");
    if (!list) {
        return;
    }
    // By the numbers of their nodes; a number out of range or met twice is skipped.
    const auto count = static_cast<int32_t>(std::min<size_t>(Attr::childCount(list), INT32_MAX));
    // Slots are indexed by node number, so arguments come back in numeric order whatever the
    // children's order.
    std::vector<std::unique_ptr<SLMessageArg>> places(static_cast<size_t>(count));
    for (const int32_t index : SLSaveNodes::indexedChildren(list, "", count)) {
        const Attr::AttributeHandle& child = Attr::findChild(list, std::to_string(index));
        auto argument = std::make_unique<SLMessageArg>();
        SLSaveNodes::Reader fields;
        if (fields.load(Attr::findChild(child, "SLMessageArg"), "messages")) {
            argument->name = getMessageText(fields);
            argument->script = getMessageText(fields);
            argument->value = getMessageWText(fields);
        } else {
            argument->name = SLSaveNodes::getString(child, "Name");
            argument->script = SLSaveNodes::getString(child, "Script");
            argument->value = getAttributeWString(Attr::findChild(child, "Value"), WString());
        }
        places[static_cast<size_t>(index)] = std::move(argument);
    }
    // Existing arguments are replaced only after every node has been read. Empty slots are
    // dropped, so numbers 0 and 2 give a two-element list.
    arguments.clear();
    for (auto& argument : places) {
        if (argument) {
            arguments.push_back(std::move(argument));
        }
    }
}

// --- SLMessageManager ------------------------------------------------------------

SLMessageManager::SLMessageManager()
{
    // Messages are held through unique_ptr, so pointers handed out stay valid when the vector
    // grows; they last until clear or destruction.
    m_messages.reserve(1000);
}

SLMessageManager::~SLMessageManager()
{
    clear();
}

SLMessage* SLMessageManager::addMessage(int32_t type, const std::string& textKey)
{
    auto message = std::make_unique<SLMessage>();
    message->type = type;
    message->textKey = textKey;
    message->arguments.reserve(5);
    // Without a running game the message keeps its default date.
    if (const SLGame* level = SLGame::get()) {
        message->date = level->getDate();
    }
    m_messages.push_back(std::move(message));
    // Set on each add and on load; this file never clears it.
    changed = true;
    return m_messages.back().get();
}

void SLMessageManager::clear()
{
    m_messages.clear();
}

const SLMessage* SLMessageManager::findLast(const std::string& textKey) const
{
    // Searched newest first, so the most recent message with the key wins.
    for (auto it = m_messages.rbegin(); it != m_messages.rend(); ++it) {
        if ((*it)->textKey == textKey) {
            return it->get();
        }
    }
    return nullptr;
}

int32_t SLMessageManager::count(const std::string& textKey) const
{
    int32_t found = 0;
    for (const std::unique_ptr<SLMessage>& message : m_messages) {
        found += message->textKey == textKey ? 1 : 0;
    }
    return found;
}

const SLMessageArg* SLMessage::findArgument(const std::string& name) const
{
    for (const std::unique_ptr<SLMessageArg>& argument : arguments) {
        if (argument->name == name) {
            return argument.get();
        }
    }
    return nullptr;
}

SLMessage* postGameMessage(int32_t type, const std::string& textKey)
{
    SLMessageManager* store = SLMessageManager::getInstance();
    const SLGame* level = SLGame::get();
    // While the game is restoring, nothing is added and null is returned, so every caller must
    // check the result.
    if (store == nullptr || (level != nullptr && level->restoring)) {
        return nullptr;
    }
    return store->addMessage(type, textKey);
}

std::string cityLinkScript(const std::string& cityId)
{
    // The id comes from data: quoted, so it can only be a string.
    return "sl_game_msg_log_on_city_name_click(" + luaQuote(cityId) + ")";
}

std::string personLinkScript(int32_t personId)
{
    // The id is an integer, so its decimal text can go into the script as it is.
    return "sl_game_msg_log_on_person_name_click(" + std::to_string(personId) + ")";
}

bool SLMessageManager::save(const Attr::AttributeHandle& module) const
{
    const Attr::AttributeHandle node = Attr::createChild(module, Attr::TYPE_OBJECT, "MessageManager");
    for (size_t i = 0; i < m_messages.size(); ++i) {
        // Node numbers follow list order, which load uses to rebuild the same order.
        m_messages[i]->save(Attr::createChild(node, Attr::TYPE_OBJECT, "Message_" + std::to_string(i)));
    }
    return true;
}

bool SLMessageManager::load(const Attr::AttributeHandle& module)
{
    const Attr::AttributeHandle& node = Attr::findChild(module, "MessageManager");
    if (!node) {
        return false;
    }
    const auto count = static_cast<int32_t>(std::min<size_t>(Attr::childCount(node), INT32_MAX));
    // Loaded messages are appended after any already held; the list is not cleared first.
    m_messages.reserve(m_messages.size() + static_cast<size_t>(count));
    // indexedChildren gives the message numbers in the order they are loaded.
    for (const int32_t index : SLSaveNodes::indexedChildren(node, "Message_", count)) {
        auto message = std::make_unique<SLMessage>();
        message->load(Attr::findChild(node, "Message_" + std::to_string(index)));
        m_messages.push_back(std::move(message));
    }
    changed = true;
    return true;
}
