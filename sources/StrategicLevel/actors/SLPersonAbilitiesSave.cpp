// The abilities in a save: "SLPersonAbilities" under the person's node,
// professions and skills as binary records ("SLProfession", "SLSkill") in
// lists named by position, the older keyed records still read, and the spy
// ability. A list entry that is not a whole record (no position name, a
// cut blob, no name) is left out with a log line; the rest loads.
#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonAbilities.h"
#include "StrategicLevel/actors/SLSquad.h"
#include "StrategicLevel/construction/SLChunkFields.h"
#include "StrategicLevel/map/ScriptValues.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/text/StringUtils.h"

#include <charconv>
#include <optional>

namespace {

namespace Save = SLConstructionSave;

// The name used in log lines, or empty text when the abilities object or its owner is null.
const char* ownerName(const SLPersonAbilities* abilities)
{
    const SLPerson* person = abilities != nullptr ? abilities->getOwner() : nullptr;
    return person != nullptr ? person->getName().c_str() : "";
}

// The children of a list node by their position name; a child whose name
// is no position below the count is reported and left out.
std::vector<std::pair<size_t, Attr::AttributeHandle>> listEntries(
    const Attr::AttributeHandle& list, const char* what, const char* person)
{
    // Each kept pair carries its position, so callers can put entries back in saved order whatever
    // order the children come in. For example, with three children named "0", "2" and "5", the
    // count is 3, so "5" is logged and left out.
    std::vector<std::pair<size_t, Attr::AttributeHandle>> out;
    const size_t count = Attr::childCount(list);
    for (auto child = Attr::childrenBegin(list); child != Attr::childrenEnd(list); ++child) {
        size_t position = 0;
        if (!Save::parsePosition(child->first, count, position)) {
            logWarning("Persons: the %s entry \"%s\" of \"%s\" names no position below %zu; left out", what,
                child->first.c_str(), person, count);
            continue;
        }
        out.emplace_back(position, child->second);
    }
    return out;
}

} // namespace

void SLProfession::bindAttributes(bool loading, const Attr::AttributeHandle& node)
{
    if (!loading) {
        NetDataChunk chunk;
        uint8_t* at = chunk.payload;
        // The fields are written in this order: Level, name, SkillsCount, the enabled byte, DExp,
        // SkillsAdded. The load branch reads them in the same order, so the two must change
        // together. The radius and the city list are not saved; restore recomputes the radius.
        at = writeChunkValue(chunk, at, Level);
        at = writeStringToChunk(name, at, chunk);
        at = writeChunkValue(chunk, at, SkillsCount);
        const auto enabled = static_cast<uint8_t>(IsExpEnabled ? 1 : 0);
        at = writeChunkValue(chunk, at, enabled);
        at = writeChunkValue(chunk, at, DExp);
        writeChunkValue(chunk, at, SkillsAdded);
        Save::storeChunk(node, "SLProfession", chunk);
        return;
    }
    // A binary record takes precedence; only a node without one falls back to the older keyed
    // fields.
    if (Save::has(node, "SLProfession")) {
        NetDataChunk chunk;
        SLChunkReader reader(chunk);
        if (Save::restoreChunk(node, "SLProfession", chunk, "SLPersonAbilities")) {
            reader.readInt(Level);
            reader.readString(name);
            reader.readInt(SkillsCount);
            reader.readBool(IsExpEnabled);
            reader.readFloat(DExp);
            reader.readInt(SkillsAdded);
        }
        // restore drops any entry whose name is empty, so clearing the name is how a failed read
        // or an empty chunk gets rejected.
        if (!reader.ok() || chunk.length == 0) {
            name.clear(); // a cut record is no record
        }
        return;
    }
    // In the older keyed form the name is stored under "Id".
    Save::bind(node, "Id", name, true);
    Save::bind(node, "Level", Level, true);
    Save::bind(node, "SkillsCount", SkillsCount, true);
    Save::bind(node, "IsExpEnabled", IsExpEnabled, true);
    Save::bind(node, "DExp", DExp, true);
    Save::bind(node, "SkillsAdded", SkillsAdded, true);
}

void SLSkill::bindAttributes(bool loading, const Attr::AttributeHandle& node)
{
    if (!loading) {
        NetDataChunk chunk;
        uint8_t* at = chunk.payload;
        // The layout is state byte, name, ProfId, ReloadingTime, enabled byte. The load branch
        // below must read in this same order.
        const auto state = static_cast<uint8_t>(State ? 1 : 0);
        at = writeChunkValue(chunk, at, state);
        at = writeStringToChunk(name, at, chunk);
        at = writeStringToChunk(ProfId, at, chunk);
        at = writeChunkValue(chunk, at, ReloadingTime);
        const auto enabled = static_cast<uint8_t>(IsEnabled ? 1 : 0);
        writeChunkValue(chunk, at, enabled);
        Save::storeChunk(node, "SLSkill", chunk);
        // Parameters that are not a table are not saved at all.
        if (params.isTable()) {
            Attr::addChild(node, luaTableToAttributes(params, "Params"));
        }
        return;
    }
    if (Save::has(node, "SLSkill")) {
        NetDataChunk chunk;
        SLChunkReader reader(chunk);
        if (Save::restoreChunk(node, "SLSkill", chunk, "SLPersonAbilities")) {
            reader.readBool(State);
            reader.readString(name);
            reader.readString(ProfId);
            reader.readInt(ReloadingTime);
            reader.readBool(IsEnabled);
        }
        if (!reader.ok() || chunk.length == 0) {
            name.clear();
        }
    } else {
        Save::bind(node, "Id", name, true);
        Save::bind(node, "ProfId", ProfId, true);
        Save::bind(node, "State", State, true);
        Save::bind(node, "ReloadingTime", ReloadingTime, true);
        Save::bind(node, "IsEnabled", IsEnabled, true);
    }
    // "Params" is read after either record form. A new table replaces params only when the child
    // and the script manager both exist; otherwise params keeps whatever it held.
    const Attr::AttributeHandle& saved = Attr::findChild(node, "Params");
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    if (saved && scripts != nullptr) {
        params = scripts->newTable();
        attributesToLuaTable(saved, params);
    }
}

void SLSpyAbility::bindAttributes(const Attr::AttributeHandle& node, bool loading)
{
    Save::bind(node, "IsSpySearchEnabled", searchEnabled, loading);
    Save::bind(node, "SecretivenessFactor", secretiveness, loading);
}

void SLSpyAbility::store(const Attr::AttributeHandle& node)
{
    bindAttributes(node, false);
    if (watchers.empty()) {
        return;
    }
    std::string text;
    for (const int32_t id : watchers) {
        // The ids are joined with single blanks; for example, {4, 17} is saved as "4 17".
        text += (text.empty() ? "" : " ") + std::to_string(id);
    }
    Save::setText(node, "AntiSpyWatchers", text);
}

bool SLSpyAbility::restore(const Attr::AttributeHandle& node)
{
    if (!node) {
        return false;
    }
    bindAttributes(node, true);
    watchers.clear();
    for (const std::string& part : split(Save::text(node, "AntiSpyWatchers"), " ")) {
        int32_t id = 0;
        // The whole part must be a number: "12x" stops parsing before its end and is rejected,
        // while "-3" is accepted.
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), id);
        if (error != std::errc() || end != part.data() + part.size()) {
            logWarning("Persons: the spy watcher \"%s\" of \"%s\" is no id; left out", part.c_str(),
                ownerName(m_owner));
            continue;
        }
        watchers.push_back(id);
    }
    return true;
}

void SLPersonAbilities::bindAttributes(const Attr::AttributeHandle& node, bool loading)
{
    // Store and restore both use this binding; the loading flag picks the direction.
    Save::bind(node, "Experience", m_experience, loading);
    Save::bind(node, "SpecId", m_mainProfession, loading);
}

void SLPersonAbilities::store(const Attr::AttributeHandle& personNode) const
{
    const Attr::AttributeHandle node = Attr::createChild(personNode, Attr::TYPE_OBJECT, "SLPersonAbilities");
    // bindAttributes is shared with loading and is not const; with loading false it only writes
    // into the node.
    const_cast<SLPersonAbilities*>(this)->bindAttributes(node, false);
    if (!m_professions.empty()) {
        const Attr::AttributeHandle list = Attr::createChild(node, Attr::TYPE_OBJECT, "Professions");
        for (size_t i = 0; i < m_professions.size(); ++i) {
            // The profession's bindAttributes is not const, so a copy is bound to keep store
            // const.
            SLProfession copy = m_professions[i];
            // The children are named "0", "1" and so on, which listEntries turns back into
            // positions.
            copy.bindAttributes(false, Attr::createChild(list, Attr::TYPE_OBJECT, std::to_string(i)));
        }
    }
    if (!m_skills.empty()) {
        const Attr::AttributeHandle list = Attr::createChild(node, Attr::TYPE_OBJECT, "SpecSkills");
        for (size_t i = 0; i < m_skills.size(); ++i) {
            m_skills[i]->bindAttributes(false, Attr::createChild(list, Attr::TYPE_OBJECT, std::to_string(i)));
        }
    }
    if (m_spy) {
        m_spy->store(Attr::createChild(node, Attr::TYPE_OBJECT, "SpyAbility"));
    }
}

bool SLPersonAbilities::restore(const Attr::AttributeHandle& personNode)
{
    const Attr::AttributeHandle& node = Attr::findChild(personNode, "SLPersonAbilities");
    if (!node) {
        return false;
    }
    const char* person = ownerName(this);
    bindAttributes(node, true);

    m_professions.clear();
    // m_circles runs parallel to m_professions, one entry per profession, so both are cleared and
    // filled together.
    m_circles.clear();
    const Attr::AttributeHandle& professions = Attr::findChild(node, "Professions");
    // This vector is indexed by saved position, so the save order is kept; slots that end up empty
    // are skipped below.
    std::vector<std::optional<SLProfession>> loaded(Attr::childCount(professions));
    for (const auto& [position, child] : listEntries(professions, "profession", person)) {
        SLProfession record;
        record.Level = -1;
        record.SkillsCount = -1;
        record.IsExpEnabled = false;
        record.bindAttributes(true, child);
        if (record.name.empty()) {
            logWarning("Persons: the profession %zu of \"%s\" has no name or a cut record; left out",
                position, person);
            continue;
        }
        loaded[position] = record;
    }
    for (const std::optional<SLProfession>& record : loaded) {
        // A name already taken by an earlier position is dropped, so each profession appears only
        // once.
        if (record && !hasProfession(record->name)) {
            m_professions.push_back(*record);
            m_circles.push_back(-1);
        }
    }
    // The loop walks a copy, so it holds no references into m_professions while the radius calls
    // run; each profession gets its circle and then its radius from its restored level.
    for (const SLProfession& record : std::vector<SLProfession>(m_professions)) {
        addProfessionRadius(record.name);
        updateProfessionRadius(record.name);
    }

    m_skills.clear();
    const Attr::AttributeHandle& skills = Attr::findChild(node, "SpecSkills");
    // Skills use the same scheme as professions: place them by position, then keep only the first
    // skill of each name.
    std::vector<std::unique_ptr<SLSkill>> slots(Attr::childCount(skills));
    for (const auto& [position, child] : listEntries(skills, "skill", person)) {
        auto skill = std::make_unique<SLSkill>();
        skill->bindAttributes(true, child);
        if (skill->name.empty()) {
            logWarning(
                "Persons: the skill %zu of \"%s\" has no name or a cut record; left out", position, person);
            continue;
        }
        slots[position] = std::move(skill);
    }
    for (std::unique_ptr<SLSkill>& skill : slots) {
        if (skill && !hasSkill(skill->name)) {
            m_skills.push_back(std::move(skill));
        }
    }

    // Any earlier spy ability is discarded. A save without "SpyAbility" leaves the person with
    // none, and the result of restore is not checked.
    m_spy.reset();
    if (const Attr::AttributeHandle& spy = Attr::findChild(node, "SpyAbility")) {
        m_spy = std::make_unique<SLSpyAbility>(this);
        m_spy->restore(spy);
    }
    return true;
}
