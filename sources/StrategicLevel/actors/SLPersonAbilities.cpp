/*
 * Keeps a person's professions, skills, profession radius circles and script hooks. The
 * constructor reads the table row's "Professions" as name and level pairs, gives each profession
 * the experience its level needs, then adds the row's "Skills" found in the "PersonSkills" game
 * table. A main profession without a key skill stops the other professions from gaining
 * experience, both in setMainProfession and for professions added later. Each profession has a
 * slot in a parallel list of circle indexes into the owner's radius set, and its radius is derived
 * from its level. The game tables come from an override set by setGameParams, or else from the
 * application.
 */
#include "StrategicLevel/actors/SLPersonAbilities.h"

#include "StrategicLevel/actors/SLEspionage.h"
#include "StrategicLevel/actors/SLFactors.h"
#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLSquad.h"
#include "StrategicLevel/visuals/SLUnitRadius.h"
#include "app/CTorvane.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/text/StringUtils.h"

#include <charconv>
#include <cstdlib>

namespace {

// Game parameters set through setGameParams; they take the place of the application's while the
// flag below is true.
Attr::AttributeHandle g_abilitiesParams;
bool g_abilitiesParamsSet = false;

// A level text as a decimal integer; what is not one gives 0.
int32_t levelOfText(const std::string& text)
{
    // "12" gives 12; "3x" and "" give 0, since the whole text must be read; "-2" gives -2, which
    // later adds no level experience.
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// Calls the global with the person's table (and the text); false when it
// is not defined or failed, a failure logged.
bool callPersonHook(
    SLPerson* person, const std::string& name, const std::string* text, LuaPlus::LuaObject* result)
{
    // Both singletons must exist, or the hook counts as not called.
    ScriptMgr::ScriptManager* scripts = ScriptMgr::ScriptManager::getInstance();
    const SLPersonManager* persons = SLPersonManager::getInstance();
    if (scripts == nullptr || persons == nullptr) {
        return false;
    }
    const LuaPlus::LuaObject hook = scripts->getGlobalFunction(name);
    if (!hook.isFunction()) {
        return false;
    }
    // The hook gets the person's script object and, when given, the text as a second argument; one
    // result is asked for.
    const LuaPlus::LuaObject self = persons->createScriptObject(person);
    const LuaPlus::LuaCallResult called
        = text != nullptr ? hook.call(1, self, scripts->newString(*text)) : hook.call(1, self);
    if (!called.ok()) {
        logWarning("Persons: the hook %s of \"%s\" failed: %s", name.c_str(), person->getName().c_str(),
            called.error.c_str());
        return false;
    }
    // With no result returned, the caller's object is left as it was.
    if (!called.results.empty()) {
        *result = called.results.front();
    }
    return true;
}

} // namespace

// The override wins while set; otherwise the application's parameters, or a null handle without an
// application.
Attr::AttributeHandle SLPersonAbilities::gameParams()
{
    if (g_abilitiesParamsSet) {
        return g_abilitiesParams;
    }
    const CTorvane* app = CTorvane::getInstance();
    return app != nullptr ? app->gameParams : Attr::nullAttribute();
}

void SLPersonAbilities::setGameParams(const Attr::AttributeHandle& params)
{
    g_abilitiesParams = params;
    // A null handle clears the override, so the application's parameters serve again.
    g_abilitiesParamsSet = static_cast<bool>(params);
}

// A person with a negative id or no table row gets no professions and no skills.
SLPersonAbilities::SLPersonAbilities(SLPerson* owner)
    : m_owner(owner)
{
    if (owner == nullptr || owner->getId() < 0 || !owner->getTableRow()) {
        return;
    }
    // The flag stays set only while the row's professions and their experience are added, and is
    // cleared before the skills.
    m_constructing = true;
    const std::string text = SLSaveNodes::getString(owner->getTableRow(), "Professions");
    const std::vector<std::string> parts = split(text, ";");
    // With "General;3;Spy" the pairs are General at level 3 and Spy, which has no level text and
    // gets level 0.
    if (parts.size() % 2 != 0) {
        logWarning("Persons: the professions of \"%s\" (\"%s\") do not come in pairs of name and level; "
                   "the last name gets level 0",
            owner->getName().c_str(), text.c_str());
    }
    for (size_t i = 0; i < parts.size(); i += 2) {
        addProfession(parts[i]);
        const int32_t level = i + 1 < parts.size() ? levelOfText(parts[i + 1]) : 0;
        // An explicit "0" is a valid level and is not warned about; "abc" is.
        if (i + 1 < parts.size() && level == 0 && parts[i + 1] != "0") {
            logWarning("Persons: the level \"%s\" of %s of \"%s\" is no number; level 0",
                parts[i + 1].c_str(), parts[i].c_str(), owner->getName().c_str());
        }
        int32_t amount = 0;
        // The experience is the sum of "DExp" over the level entries 1 to level: level 2 with 100
        // and 150 gives 250. Level 0 gives 0, which is still added.
        for (int32_t j = 1; j <= level; ++j) {
            amount += SLSaveNodes::getInteger(levelEntry(j), "DExp", 0);
        }
        addExperience(amount, parts[i]);
    }
    m_constructing = false;
    // Without a "PersonSkills" table no skill of the row is added.
    const Attr::AttributeHandle& skills = Attr::findChild(gameParams(), "PersonSkills");
    if (!skills) {
        return;
    }
    for (const std::string& skill : split(SLSaveNodes::getString(owner->getTableRow(), "Skills"), ";")) {
        // A commander with no key skill has an empty list: nothing to add.
        if (skill.empty()) {
            continue;
        }
        const Attr::AttributeHandle& entry = Attr::findChild(skills, skill);
        if (!entry) {
            logWarning("Persons: \"%s\" has the skill \"%s\" that \"PersonSkills\" lacks; left out",
                owner->getName().c_str(), skill.c_str());
            continue;
        }
        // The skill joins the profession named by its entry's "Profession", not one taken from the
        // row.
        addSkill(SLSaveNodes::getString(entry, "Profession"), skill);
    }
}

SLPersonAbilities::~SLPersonAbilities() = default;

bool SLPersonAbilities::canAddProfession(const std::string& name) const
{
    // The cap comes from the console variable; a duplicate name is refused even below it.
    const uint32_t most = static_cast<uint32_t>(cv_ai_slPersonMaxProfessions->intValue());
    return static_cast<uint32_t>(m_professions.size()) < most && !hasProfession(name);
}

void SLPersonAbilities::addProfession(const std::string& name)
{
    if (!canAddProfession(name)) {
        return;
    }
    SLProfession record;
    record.name = name;
    // The same rule as in setMainProfession: a main profession without a key skill blocks
    // experience on any profession added afterwards.
    if (!m_mainProfession.empty() && getKeySkill(m_mainProfession) == nullptr) {
        record.IsExpEnabled = false;
    }
    m_professions.push_back(record);
    // The circle slot starts at -1, meaning no circle yet; it stays at the same index as its
    // profession.
    m_circles.push_back(-1);
    // The first profession marked "IsArmy" in its "PersonProfessions" entry makes the person's
    // army.
    if (m_owner->getArmy() == nullptr
        && SLSaveNodes::getBoolean(Attr::findPath(gameParams(), "PersonProfessions." + name), "IsArmy")) {
        m_owner->createArmy();
    }
    addProfessionRadius(name);
    if (name == "Spy") {
        m_spy = std::make_unique<SLSpyAbility>(this);
    }
}

SLProfession* SLPersonAbilities::getProfession(const std::string& name)
{
    for (SLProfession& profession : m_professions) {
        if (profession.name == name) {
            return &profession;
        }
    }
    return nullptr;
}

const SLProfession* SLPersonAbilities::getProfession(const std::string& name) const
{
    // Shares the mutable lookup, so both overloads return the first profession with that name.
    return const_cast<SLPersonAbilities*>(this)->getProfession(name);
}

std::string SLPersonAbilities::getProfessionName(int32_t index) const
{
    // An index out of range gives an empty name.
    if (index < 0 || static_cast<size_t>(index) >= m_professions.size()) {
        return std::string();
    }
    return m_professions[static_cast<size_t>(index)].name;
}

int32_t SLPersonAbilities::getLevelsSum() const
{
    int32_t sum = 0;
    for (const SLProfession& profession : m_professions) {
        sum += profession.Level;
    }
    return sum;
}

// With storedOnly, the stored name comes back even when empty. Otherwise the stored name wins,
// else the highest level above 0, the first listed winning ties: General 2 and Spy 2 give General;
// all at level 0 give empty.
std::string SLPersonAbilities::getMainProfession(bool storedOnly) const
{
    if (storedOnly || !m_mainProfession.empty()) {
        return m_mainProfession;
    }
    const SLProfession* best = nullptr;
    for (const SLProfession& profession : m_professions) {
        if (profession.Level > 0 && (best == nullptr || profession.Level > best->Level)) {
            best = &profession;
        }
    }
    return best != nullptr ? best->name : std::string();
}

void SLPersonAbilities::setMainProfession(const std::string& name)
{
    // An unknown name changes nothing.
    if (!name.empty() && !hasProfession(name)) {
        return;
    }
    // The main profession's own experience flag is left alone. An empty name unblocks the others
    // and keeps the stored main profession.
    const bool blocked = !name.empty() && getKeySkill(name) == nullptr;
    for (SLProfession& profession : m_professions) {
        if (profession.name != name) {
            profession.IsExpEnabled = !blocked;
        }
    }
    if (!name.empty()) {
        m_mainProfession = name;
    }
}

// Only the person's own skills are searched; the first of that profession whose "PersonSkills"
// entry has "IsKey" is returned.
SLSkill* SLPersonAbilities::getKeySkill(const std::string& profession) const
{
    const Attr::AttributeHandle& skills = Attr::findChild(gameParams(), "PersonSkills");
    for (const auto& skill : m_skills) {
        if (skill->ProfId == profession
            && SLSaveNodes::getBoolean(Attr::findChild(skills, skill->name), "IsKey")) {
            return skill.get();
        }
    }
    return nullptr;
}

// Unlike getKeySkill, this searches the manager's skill list for the profession, whether or not
// the person has the skill.
std::string SLPersonAbilities::getProfessionKeySkill(const std::string& profession) const
{
    const Attr::AttributeHandle& skills = Attr::findChild(gameParams(), "PersonSkills");
    const SLPersonManager* persons = SLPersonManager::getInstance();
    const std::vector<std::string>* names
        = persons != nullptr ? persons->getProfessionSkills(profession) : nullptr;
    if (!skills || names == nullptr) {
        return std::string();
    }
    for (const std::string& name : *names) {
        if (SLSaveNodes::getBoolean(Attr::findChild(skills, name), "IsKey")) {
            return name;
        }
    }
    return std::string();
}

std::string SLPersonAbilities::getRandomProfession() const
{
    const Attr::AttributeHandle& table = Attr::findChild(gameParams(), "PersonProfessions");
    const size_t count = Attr::childCount(table);
    if (count == 0) {
        return std::string();
    }
    // The child reached by advancing rand() % count + 1 steps from the first is taken; reaching
    // the end yields an empty name.
    const size_t steps = static_cast<size_t>(std::rand()) % count + 1;
    auto entry = Attr::childrenBegin(table);
    for (size_t i = 0; i < steps && entry != Attr::childrenEnd(table); ++i) {
        ++entry;
    }
    return entry != Attr::childrenEnd(table) ? entry->first : std::string();
}

// -1 when the profession is absent or has no circle bound.
int32_t SLPersonAbilities::getCircleIndex(const std::string& name) const
{
    for (size_t i = 0; i < m_professions.size(); ++i) {
        if (m_professions[i].name == name) {
            return m_circles[i];
        }
    }
    return -1;
}

void SLPersonAbilities::bindCircle(const std::string& name, int32_t index)
{
    for (size_t i = 0; i < m_professions.size(); ++i) {
        if (m_professions[i].name == name) {
            m_circles[i] = index;
        }
    }
}

void SLPersonAbilities::addProfessionRadius(const std::string& name)
{
    // A profession already bound to a circle keeps it.
    if (getCircleIndex(name) >= 0) {
        return;
    }
    SLUnitRadiusSet* circles = m_owner->getRadiusSet();
    if (circles != nullptr) {
        // A circle of that name made before (a save loaded over the person) serves again.
        const std::vector<SLUnitRadiusSet::Entry>& entries = circles->getCircles();
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].name == name) {
                bindCircle(name, static_cast<int32_t>(i));
                return;
            }
        }
        const Attr::AttributeHandle& node = Attr::findPath(gameParams(), "Radiuses." + name);
        // Without a "Radiuses" entry no circle is made, but the profession's radius is still
        // computed below.
        if (node) {
            bindCircle(name, circles->addRadiusFromParams(node, name, 10.0f));
        }
    }
    updateProfessionRadius(name);
    // New circles are hidden unless the person is selected.
    if (circles != nullptr && !m_owner->isSelected()) {
        circles->setVisible(false);
    }
}

void SLPersonAbilities::updateProfessionRadius(const std::string& name)
{
    SLProfession* profession = getProfession(name);
    if (profession == nullptr) {
        return;
    }
    // Radius is the base plus a per-level step: base 20, step 5 and level 3 give 35.
    float radius = static_cast<float>(cv_ai_slPersonProfessionZeroRad->intValue()
        + cv_ai_slPersonProfessionKRad->intValue() * profession->Level);
    if (name == "General") {
        // A General's radius grows by the person's first factor and then by the nation's general
        // radius factor, when the person has a nation.
        radius *= 1.0f + m_owner->getFactors()->getValue(0);
        if (const SLPlayer* player = m_owner->getPlayer()) {
            radius *= 1.0f + player->getFactors()->getValue(ftGeneralRadius);
        }
    }
    profession->radius = radius;
    const int32_t circle = getCircleIndex(name);
    if (circle >= 0 && m_owner->getRadiusSet() != nullptr) {
        m_owner->getRadiusSet()->setRadius(static_cast<size_t>(circle), radius);
    }
    // The largest radius only grows; lowering a profession's radius leaves it as it was.
    if (radius > m_largestRadius) {
        m_largestRadius = radius;
    }
}

float SLPersonAbilities::getProfessionRadius(const std::string& name) const
{
    PROFILE_SCOPE("SLPersonAbilities::getProfessionRadius");
    const SLProfession* profession = getProfession(name);
    return profession != nullptr ? profession->radius : -1.0f;
}

bool SLPersonAbilities::isPointInProfessionRadius(const std::string& name, const Vector3& point) const
{
    const float radius = getProfessionRadius(name);
    // A profession the person lacks gives -1 and so no point inside it.
    if (radius < 0.0f) {
        return false;
    }
    // A point on the circle's edge counts as inside.
    return (point - m_owner->getPos()).length() <= radius;
}

void SLPersonAbilities::callHook(const std::string& name) const
{
    LuaPlus::LuaObject result;
    callPersonHook(m_owner, name, nullptr, &result);
}

bool SLPersonAbilities::callBoolHook(const std::string& name, bool fallback) const
{
    LuaPlus::LuaObject result;
    if (!callPersonHook(m_owner, name, nullptr, &result)) {
        return fallback;
    }
    // When the hook ran, a boolean result is used as it is, any other non-nil result counts as
    // true, and nil as false.
    return result.isBoolean() ? result.getBoolean() : !result.isNil();
}

void SLPersonAbilities::callTextHook(const std::string& name, const std::string& text) const
{
    LuaPlus::LuaObject result;
    callPersonHook(m_owner, name, &text, &result);
}

bool isDateBefore(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    // Both dates are compared as file time counts.
    FILETIME first {};
    FILETIME second {};
    SystemTimeToFileTime(&a, &first);
    SystemTimeToFileTime(&b, &second);
    return platform::fileTimeToCount(first) < platform::fileTimeToCount(second);
}

bool isDateAfter(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    // The reverse test: true when b comes strictly before a.
    return isDateBefore(b, a);
}
