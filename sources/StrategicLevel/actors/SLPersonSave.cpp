// A person's node in the saved game, "Person_" + id: the binary block of its
// own fields, the movable state, factors, nation, flags, army, the cities in
// its radii, its orders and daily processes and its war task. A load only
// overwrites the state of a person the table made.
#include "StrategicLevel/actors/SLFactors.h"
#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonSeaRoute.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/actors/SLSquad.h"
#include "StrategicLevel/ai/SLPlayerAI.h"
#include "StrategicLevel/ai/SLWarAI.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/construction/SLChunkFields.h"
#include "StrategicLevel/visuals/SLFishManager.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace {

// Reads a text field; the text ends at its first zero byte.
bool readPersonText(SLChunkReader& reader, std::string& text)
{
    if (!reader.readString(text)) {
        return false;
    }
    // A text read as "ab" followed by a zero byte and padding becomes "ab".
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) {
        text.resize(zero);
    }
    return true;
}

} // namespace

// One function both writes and reads the block, so the read order must match the write order:
// politic type, the in-game byte, the dead byte, the two effect names, then antiKillerFactor. A
// node without the block falls back to separate attributes, and each missing attribute keeps its
// current value.
void SLPerson::bindBinary(bool loading, const Attr::AttributeHandle& node)
{
    if (!loading) {
        SLSaveNodes::setInteger(node, "Id", m_id);
        NetDataChunk chunk;
        // `at` moves through the payload with each write. The last return value is not needed.
        uint8_t* at = chunk.payload;
        at = writeChunkValue(chunk, at, m_politicType);
        at = writeChunkValue(chunk, at, static_cast<uint8_t>(m_inGame ? 1 : 0));
        at = writeChunkValue(chunk, at, static_cast<uint8_t>(m_dead ? 1 : 0));
        at = writeStringToChunk(effectNameSel, at, chunk);
        at = writeStringToChunk(effectNameUnsel, at, chunk);
        writeChunkValue(chunk, at, antiKillerFactor);
        SLConstructionSave::storeChunk(node, "SLPersonBinary", chunk);
        return;
    }
    // Id comes from its own attribute in both formats, defaulting to the current id.
    m_id = SLSaveNodes::getInteger(node, "Id", m_id);
    if (!SLConstructionSave::has(node, "SLPersonBinary")) {
        m_politicType = SLSaveNodes::getInteger(node, "PoliticType", m_politicType);
        if (SLConstructionSave::has(node, "InGame")) {
            m_inGame = SLSaveNodes::getBoolean(node, "InGame");
        }
        if (SLConstructionSave::has(node, "IsDead")) {
            m_dead = SLSaveNodes::getBoolean(node, "IsDead");
        }
        effectNameSel = SLConstructionSave::text(node, "EffectNameSel", effectNameSel);
        effectNameUnsel = SLConstructionSave::text(node, "EffectNameUnsel", effectNameUnsel);
        antiKillerFactor = SLSaveNodes::getFloat(node, "AntiKillerFactor", antiKillerFactor);
        return;
    }
    NetDataChunk chunk;
    // When the block cannot be restored, every field keeps its value.
    if (!SLConstructionSave::restoreChunk(node, "SLPersonBinary", chunk, "Person_" + std::to_string(m_id))) {
        return;
    }
    // Each field is taken only when the block holds it whole.
    SLChunkReader reader(chunk);
    // The bytes start from the current flags, so a block cut short before them leaves the flags as
    // they were. Because && stops at the first failed read, the later fields are not read.
    uint8_t inGame = m_inGame ? 1 : 0;
    uint8_t dead = m_dead ? 1 : 0;
    const bool whole = reader.readInt(m_politicType) && reader.read(&inGame, 1) && reader.read(&dead, 1)
        && readPersonText(reader, effectNameSel) && readPersonText(reader, effectNameUnsel)
        && reader.readFloat(antiKillerFactor);
    m_inGame = inGame != 0;
    m_dead = dead != 0;
    if (!whole) {
        logWarning(
            "SLPerson: \"SLPersonBinary\" of Person_%d is cut short at byte %u; the rest keeps its values",
            m_id, reader.offset());
    }
}

void SLPerson::store(const Attr::AttributeHandle& parent)
{
    // The node name must match the "Person_" + id form that bindBinary uses in its messages.
    const Attr::AttributeHandle node
        = Attr::createAttribute("Person_" + std::to_string(m_id), Attr::TYPE_OBJECT);
    Attr::addChild(parent, node);
    bindBinary(false, node);
    SLGameObject::store(node);
    SLMovableGameObject::store(node);
    m_factors->store(node, "PersonFactors");
    SLSaveNodes::setString(node, "Name", m_name);
    // PlayerId is written only for a person in the game with a nation. Without it, restorePerson
    // reads -1 and sets no player.
    if (m_inGame && m_player != nullptr) {
        SLSaveNodes::setInteger(node, "PlayerId", m_playerId);
    }
    SLSaveNodes::setString(node, "Flags", std::to_string(m_flags));
    if (army) {
        army->store(true, node);
    }
    // Lists left empty read back the same without a node.
    Attr::AttributeHandle radii;
    // Each non-empty list is stored as city ids separated by spaces, with a trailing space, as in
    // "3 7 ". The CitiesInRadiuses node is created with the first such list.
    for (const auto& [profession, cities] : m_citiesInRadius) {
        if (cities.getCount() == 0) {
            continue;
        }
        if (!radii) {
            radii = SLSaveNodes::freshChild(node, "CitiesInRadiuses", Attr::TYPE_OBJECT);
        }
        std::string text;
        for (void* city : cities) {
            text += std::to_string(static_cast<const SLCity*>(city)->getId()) + " ";
        }
        SLSaveNodes::setString(radii, profession, text);
    }
    // Orders get their own child node, while the daily queue writes into the person node itself.
    m_actionQueue->save(SLSaveNodes::freshChild(node, "ActionCmdQueue", Attr::TYPE_OBJECT));
    m_dailyQueue->save(node);
    // The task is kept by type and name. On load, findTask looks it up by these two values.
    if (m_taskAI != nullptr) {
        const Attr::AttributeHandle task = SLSaveNodes::freshChild(node, "TaskAI", Attr::TYPE_OBJECT);
        SLSaveNodes::setInteger(task, "Type", m_taskAI->type);
        SLSaveNodes::setString(task, "Name", m_taskAI->name);
    }
}

bool SLPerson::restorePerson(const Attr::AttributeHandle& node)
{
    // The person is taken out of the game and out of sea mode before any saved state is applied.
    if (m_inGame) {
        removeFromGame();
    }
    m_seaRoute->endSeaMode();
    bindBinary(true, node);
    m_factors->restore(node, "PersonFactors");
    if (const Attr::AttributeHandle& orders = Attr::findChild(node, "ActionCmdQueue")) {
        // The saved orders replace the queue only when the node exists. Otherwise the current
        // orders stay.
        m_actionQueue->clear(false, false);
        m_actionQueue->load(orders);
    }
    const int32_t playerId = SLSaveNodes::getInteger(node, "PlayerId", -1);
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    // The id must lie in [0, player count). Otherwise the player is null, and setPlayer(nullptr)
    // leaves the person without a nation.
    SLPlayer* player = players != nullptr && playerId >= 0 && playerId < players->getPlayersCount()
        ? players->getPlayer(playerId)
        : nullptr;
    if (player == nullptr && playerId >= 0) {
        logWarning("SLPerson: Person_%d names the nation %d, which the game does not have; it stays out of "
                   "the game",
            m_id, playerId);
    }
    setPlayer(player);
    SLGameObject::restore(node);
    SLMovableGameObject::restore(node);
    const std::string flags = SLSaveNodes::getString(node, "Flags");
    if (!flags.empty()) {
        char* end = nullptr;
        errno = 0;
        const unsigned long value = std::strtoul(flags.c_str(), &end, 10);
        // The whole text must be a decimal number that fits 32 bits. For example, "12x" or an
        // overflowing value leaves m_flags unchanged, and so does an empty text.
        if (end == flags.c_str() || *end != '\0' || errno != 0 || value > UINT32_MAX) {
            logWarning(
                "SLPerson: \"Flags\" \"%s\" of Person_%d is no number; the flags stay", flags.c_str(), m_id);
        } else {
            m_flags = static_cast<uint32_t>(value);
        }
    }
    if (Attr::findChild(node, "Army")) {
        if (!army) {
            // An army is created on demand. Its nation is set after its restore so that it matches
            // the person's nation.
            createArmy();
        }
        army->restore(node, true);
        army->setPlayer(m_playerId);
    }
    if (m_inGame) {
        // The restored position is pushed to the fish and to the movable object so that they
        // agree.
        getFish();
        SLMovableGameObject::getFish()->setPos(pos);
        SLMovableGameObject::setPos(pos);
    }
    clearCitiesInRadiuses();
    if (const Attr::AttributeHandle& radii = Attr::findChild(node, "CitiesInRadiuses")) {
        const SLCityManager* cities = SLCityManager::getInstance();
        for (auto it = Attr::childrenBegin(radii); it != Attr::childrenEnd(radii); ++it) {
            PtrArray& list = m_citiesInRadius[it->first];
            std::istringstream parts(SLSaveNodes::getString(radii, it->first.c_str()));
            std::string part;
            while (parts >> part) {
                char* end = nullptr;
                const long index = std::strtol(part.c_str(), &end, 10);
                // Tokens with trailing characters, such as "5a", negative values, values out of
                // range or unknown city indexes are skipped, and the rest of the list is kept.
                SLCity* city = cities != nullptr && *end == '\0' && index >= 0 && index <= INT32_MAX
                    ? cities->getCityByIndex(static_cast<int32_t>(index))
                    : nullptr;
                if (city != nullptr) {
                    list.push(city);
                }
            }
        }
    }
    m_dailyQueue->load(node);
    // The task starts as null and stays null unless a player with an AI finds a task by the saved
    // type, which defaults to 10, and name. This method returns true in every case.
    m_taskAI = nullptr;
    const Attr::AttributeHandle& task = Attr::findChild(node, "TaskAI");
    if (m_player != nullptr && task && m_player->getAI() != nullptr) {
        m_taskAI = m_player->getAI()->getWarAI()->findTask(
            SLSaveNodes::getInteger(task, "Type", 10), SLSaveNodes::getString(task, "Name"));
    }
    return true;
}
