/*
 * Reads squad types from their table nodes and keeps, for each unit of a squad, its health,
 * experience, moral, ammo and stamina. It also writes squads to attribute save trees and reads
 * them back. The SLSaveNodes helpers underlie all of this: typed children replaced by name,
 * getters that fall back to defaults, and a Writer/Reader pair that packs fields into a
 * length-prefixed binary chunk. A squad is stored as "Id", "Type", "CountUnits" and the children
 * "Unit0", "Unit1" and so on. Each unit is either a blob or an object of floats, and restore
 * accepts either form. dailyUpdate heals units and adds new ones at the pace set by the type's
 * production time.
 */
#include "StrategicLevel/actors/SLSquad.h"

#include "commands/storeable/NetDataChunk.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "gamegui/texts/CStringTable.h"

#include <algorithm>
#include <cstring>

// --- Save nodes ------------------------------------------------------------

namespace SLSaveNodes {

// The child is created even when the parent is null or not an object; in that case it is returned
// without being attached anywhere.
Attr::AttributeHandle freshChild(const Attr::AttributeHandle& parent, const std::string& name, int typeCode)
{
    Attr::AttributeHandle child = Attr::createAttribute(name, typeCode);
    if (parent && parent->getType() == Attr::TYPE_OBJECT) {
        parent->getValue<Attr::TYPE_OBJECT>()->replace(child);
    }
    return child;
}

void setInteger(const Attr::AttributeHandle& parent, const std::string& name, int32_t value)
{
    static_cast<Attr::TypedAttribute<Attr::TYPE_INTEGER>*>(freshChild(parent, name, Attr::TYPE_INTEGER).get())
        ->value->set(value);
}

void setFloat(const Attr::AttributeHandle& parent, const std::string& name, float value)
{
    static_cast<Attr::TypedAttribute<Attr::TYPE_FLOAT>*>(freshChild(parent, name, Attr::TYPE_FLOAT).get())
        ->value->set(value);
}

void setString(const Attr::AttributeHandle& parent, const std::string& name, const std::string& value)
{
    static_cast<Attr::TypedAttribute<Attr::TYPE_STRING>*>(freshChild(parent, name, Attr::TYPE_STRING).get())
        ->value->set(value);
}

std::string getString(const Attr::AttributeHandle& node, const char* key)
{
    const Attr::AttributeHandle& child = Attr::findChild(node, key);
    // A child of another type, such as an integer stored under a string key, reads as the empty
    // string.
    return child && child->getType() == Attr::TYPE_STRING ? child->getValue<Attr::TYPE_STRING>()
                                                          : std::string();
}

int32_t getInteger(const Attr::AttributeHandle& node, const char* key, int32_t defaultValue)
{
    const Attr::AttributeHandle& child = Attr::findChild(node, key);
    if (!child) {
        return defaultValue;
    }
    // Float children are truncated towards zero: 2.9 reads as 2, and -2.9 reads as -2.
    if (child->getType() == Attr::TYPE_FLOAT) {
        return static_cast<int32_t>(child->getValue<Attr::TYPE_FLOAT>());
    }
    return Attr::getIntegerValue(child, defaultValue);
}

float getFloat(const Attr::AttributeHandle& node, const char* key, float defaultValue)
{
    const Attr::AttributeHandle& child = Attr::findChild(node, key);
    return child ? static_cast<float>(Attr::getFloatValue(child, defaultValue)) : defaultValue;
}

bool getBoolean(const Attr::AttributeHandle& node, const char* key)
{
    const Attr::AttributeHandle& child = Attr::findChild(node, key);
    return child && child->getType() == Attr::TYPE_BOOLEAN && child->getValue<Attr::TYPE_BOOLEAN>();
}

std::vector<int32_t> indexedChildren(
    const Attr::AttributeHandle& node, std::string_view prefix, int32_t count)
{
    std::vector<int32_t> indices;
    for (auto child = Attr::childrenBegin(node); child != Attr::childrenEnd(node); ++child) {
        const std::string& name = child->first;
        // Only names with one to ten digits after the prefix pass, so std::stoll below cannot
        // overflow. Example: with prefix "Unit" and count 3, the children Unit0, Unit2, Unit07 and
        // Unit5 give [0, 2]. Unit07 is rejected for its leading zero, and 5 is not below 3.
        if (name.size() <= prefix.size() || name.size() > prefix.size() + 10
            || name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const std::string digits = name.substr(prefix.size());
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })
            || (digits.size() > 1 && digits[0] == '0')) {
            continue;
        }
        const long long index = std::stoll(digits);
        if (index < count) {
            indices.push_back(static_cast<int32_t>(index));
        }
    }
    // Children are visited in the tree's own order, so the indices are sorted to match the order
    // of a counted walk.
    std::sort(indices.begin(), indices.end());
    return indices;
}

Writer::Writer()
{
    m_payload.reserve(16);
}

void Writer::put(const void* bytes, uint32_t count)
{
    // A field that would push the payload past the chunk's payload size is dropped whole rather
    // than cut. Later fields still go in if they fit.
    if (m_payload.size() + count > NetDataChunk::kPayloadSize) {
        return;
    }
    const auto* first = static_cast<const uint8_t*>(bytes);
    m_payload.insert(m_payload.end(), first, first + count);
}

void Writer::store(const Attr::AttributeHandle& parent, const std::string& name) const
{
    SharedPtr<QCC::DataChunk> bytes(new QCC::DataChunk());
    const auto length = static_cast<uint32_t>(m_payload.size());
    // When allocation fails, nothing is written and any existing child of that name stays as it
    // was.
    if (!bytes->allocate(NetDataChunk::kHeaderSize + length)) {
        return;
    }
    // The header's byte 0 is zero, and bytes 1 and 2 hold the payload length, low byte first. For
    // example, 16 bytes give 0x10, 0x00. Reader::load reads the length back from the same two
    // bytes.
    bytes->data[0] = 0;
    bytes->data[1] = static_cast<uint8_t>(length & 0xFF);
    bytes->data[2] = static_cast<uint8_t>(length >> 8);
    if (length > 0) {
        std::memcpy(bytes->data + NetDataChunk::kHeaderSize, m_payload.data(), length);
    }
    Attr::AttributeHandle child = freshChild(parent, name, Attr::TYPE_BINARY);
    static_cast<Attr::TypedAttribute<Attr::TYPE_BINARY>*>(child.get())->value->set(bytes);
}

bool Reader::load(const Attr::AttributeHandle& child, const char* owner)
{
    // The state is reset first, so a refused child leaves an empty payload, which get then reads
    // as zeros.
    m_payload.clear();
    m_position = 0;
    if (!child || child->getType() != Attr::TYPE_BINARY) {
        return false;
    }
    const SharedPtr<QCC::DataChunk> bytes = child->getValue<Attr::TYPE_BINARY>();
    const uint32_t size = bytes && bytes->data != nullptr ? bytes->size : 0;
    if (size < NetDataChunk::kHeaderSize) {
        logWarning("%s: \"%s\" holds %u bytes, too few for a chunk", owner, child->name.c_str(), size);
        return false;
    }
    const uint32_t stored
        = static_cast<uint32_t>(bytes->data[1]) | (static_cast<uint32_t>(bytes->data[2]) << 8);
    // Both bounds are checked: the stored length may exceed neither the chunk's payload limit nor
    // the bytes actually present after the header.
    if (stored > NetDataChunk::kPayloadSize || stored > size - NetDataChunk::kHeaderSize) {
        logWarning("%s: \"%s\" claims %u payload bytes but holds %u; it is not read", owner,
            child->name.c_str(), stored, size - NetDataChunk::kHeaderSize);
        return false;
    }
    m_payload.assign(
        bytes->data + NetDataChunk::kHeaderSize, bytes->data + NetDataChunk::kHeaderSize + stored);
    return true;
}

void Reader::get(void* destination, uint32_t count)
{
    // A field ending past the payload limit is skipped entirely. The destination keeps its
    // previous contents and the position does not advance.
    if (m_position + count > NetDataChunk::kPayloadSize) {
        return;
    }
    // A payload shorter than its fields reads zeros past its end, as the
    // zero-filled chunk does.
    auto* out = static_cast<uint8_t*>(destination);
    std::memset(out, 0, count);
    if (m_position < m_payload.size()) {
        const uint32_t available
            = std::min<uint32_t>(count, static_cast<uint32_t>(m_payload.size()) - m_position);
        std::memcpy(out, m_payload.data() + m_position, available);
    }
    // The position advances by the full count even past the end of the payload, so later fields
    // also read as zeros.
    m_position += count;
}

} // namespace SLSaveNodes

// --- Squad types -----------------------------------------------------------

SLSquadParams::SLSquadParams(const Attr::AttributeHandle& node)
    : m_node(node)
{
    // A null node gives an empty name, and every key then takes its default.
    name = node ? node->name : std::string();
    SquadSize = SLSaveNodes::getInteger(node, "SquadSize", -1);
    Nation = SLSaveNodes::getString(node, "Nation");
    SLType = SLSaveNodes::getString(node, "SLType");
    TableType = SLSaveNodes::getString(node, "TableType");
    IconName = SLSaveNodes::getString(node, "IconName");
    // The icon falls back to the type's name.
    if (IconName.empty()) {
        IconName = name;
    }
    CostFactor = 1.0f;
    PopulationCost = SLSaveNodes::getInteger(node, "PopulationCost", 0);
    IndustryCost = SLSaveNodes::getInteger(node, "IndustryCost", 0);
    ScienceCost = SLSaveNodes::getInteger(node, "ScienceCost", 0);
    // SquadSize and the three unit costs must be read first. Each total is a cost times SquadSize:
    // a size of 10 and an IndustryCost of 5 give 50.
    computeSquadTotals();
    ProductionTime = SLSaveNodes::getInteger(node, "ProductionTime", 0);
    DeltaDissent = SLSaveNodes::getInteger(node, "DeltaDissent", 0);
    Health = SLSaveNodes::getFloat(node, "Health", 0.0f);
    DCombatProbability = SLSaveNodes::getFloat(node, "DCombatProbability", 0.0f);
    TechStage = SLSaveNodes::getInteger(node, "TechStage", 0);
    CStringTable& texts = CStringTable::instance();
    DisplayName = texts.getText(name);
    // The description is looked up by SLType plus "_desc", not by the type's name.
    Description = texts.getText(SLType + "_desc");
    DisabledForAI = SLSaveNodes::getBoolean(node, "DisabledForAI");
    // BaseName is the name up to its last underscore, so "Tank_2" gives "Tank". A name without an
    // underscore is kept whole.
    const size_t cut = name.rfind('_');
    BaseName = cut == std::string::npos ? name : name.substr(0, cut);
}

void SLSquadParams::computeSquadTotals()
{
    SquadPopulationCost = SquadSize * PopulationCost;
    SquadIndustryCost = SquadSize * IndustryCost;
    SquadScienceCost = SquadSize * ScienceCost;
}

void SLSquadParams::bindCosts(bool loading, const Attr::AttributeHandle& node)
{
    if (loading) {
        PopulationCost = SLSaveNodes::getInteger(node, "PopulationCost", 0);
        IndustryCost = SLSaveNodes::getInteger(node, "IndustryCost", 0);
        ScienceCost = SLSaveNodes::getInteger(node, "ScienceCost", 0);
        ProductionTime = SLSaveNodes::getInteger(node, "ProductionTime", 0);
        CostFactor = SLSaveNodes::getFloat(node, "CostFactor", 0.0f);
        // The totals are rebuilt from the loaded unit costs and the current SquadSize, which this
        // save does not hold.
        computeSquadTotals();
        return;
    }
    // Written as values, not bound: the save tree outlives the types.
    SLSaveNodes::setInteger(node, "PopulationCost", PopulationCost);
    SLSaveNodes::setInteger(node, "IndustryCost", IndustryCost);
    SLSaveNodes::setInteger(node, "ScienceCost", ScienceCost);
    SLSaveNodes::setInteger(node, "ProductionTime", ProductionTime);
    SLSaveNodes::setFloat(node, "CostFactor", CostFactor);
}

std::string SLSquadParams::getNeededTechnology() const
{
    // These getters read the table node on every call instead of caching, so they always reflect
    // the node's current contents.
    return SLSaveNodes::getString(m_node, "NeededTechnology");
}

std::string SLSquadParams::getNeededBuilding() const
{
    return SLSaveNodes::getString(m_node, "NeededBuilding");
}

int32_t SLSquadParams::getExperienceCost() const
{
    return SLSaveNodes::getInteger(m_node, "ExperienceCost", 0);
}

std::string SLSquadParams::getTableTypeAttribute() const
{
    return SLSaveNodes::getString(m_node, "Type");
}

float SLSquadParams::getDailyStep() const
{
    if (ProductionTime <= 0) {
        // full / 0 would heal by infinity or NaN: such a type stands still.
        if (!m_badTimeLogged) {
            m_badTimeLogged = true;
            logWarning("SLSquadParams: \"%s\" has the production time %d; its squads neither heal nor grow",
                name.c_str(), ProductionTime);
        }
        return 0.0f;
    }
    // For example, a Health of 1.0 and a ProductionTime of 4 give 0.25 per day.
    return Health / static_cast<float>(ProductionTime);
}

// --- Units -----------------------------------------------------------------

SLSquadUnit::SLSquadUnit(const SLSquadParams& type)
{
    Health = SLSaveNodes::getFloat(type.getNode(), "Health", 1.0f);
    // The table stores experience as an integer; the unit holds it as a float.
    Experience = static_cast<float>(SLSaveNodes::getInteger(type.getNode(), "Experience", 0));
}

bool SLSquadUnit::bind(SLSquadUnit& unit, const Attr::AttributeHandle& parent, bool loading,
    const std::string& childName, bool binaryAllowed)
{
    if (!loading) {
        if (binaryAllowed) {
            SLSaveNodes::Writer writer;
            // Four 4-byte fields, in a fixed order that the binary read below must match. Ammo is
            // saved in neither form, so on load it keeps its current value.
            writer.put(&unit.Health, 4);
            writer.put(&unit.Experience, 4);
            writer.put(&unit.Moral, 4);
            writer.put(&unit.Stamina, 4);
            writer.store(parent, childName);
            return true;
        }
        Attr::AttributeHandle object = SLSaveNodes::freshChild(parent, childName, Attr::TYPE_OBJECT);
        SLSaveNodes::setFloat(object, "Health", unit.Health);
        SLSaveNodes::setFloat(object, "Experience", unit.Experience);
        SLSaveNodes::setFloat(object, "Moral", unit.Moral);
        SLSaveNodes::setFloat(object, "Stamina", unit.Stamina);
        return true;
    }
    const Attr::AttributeHandle& child = Attr::findChild(parent, childName);
    if (!child) {
        return false;
    }
    // A binary child is read only when binary is allowed. An object child is read key by key. A
    // child of any other type leaves the unit unchanged but still counts as found.
    if (binaryAllowed && child->getType() == Attr::TYPE_BINARY) {
        SLSaveNodes::Reader reader;
        // A refused blob reads as an empty chunk: zeros, a dead unit.
        (void)reader.load(child, "SLSquadUnit");
        reader.get(&unit.Health, 4);
        reader.get(&unit.Experience, 4);
        reader.get(&unit.Moral, 4);
        reader.get(&unit.Stamina, 4);
        return true;
    }
    if (child->getType() == Attr::TYPE_OBJECT) {
        unit.Health = SLSaveNodes::getFloat(child, "Health", 0.0f);
        unit.Experience = SLSaveNodes::getFloat(child, "Experience", 0.0f);
        unit.Moral = SLSaveNodes::getFloat(child, "Moral", 0.0f);
        unit.Stamina = SLSaveNodes::getFloat(child, "Stamina", 0.0f);
    }
    return true;
}

// --- Squads ----------------------------------------------------------------

SLSquad::SLSquad(int32_t id, const SLSquadParams* params)
    : m_id(id)
    , m_params(params)
{
}

SLSquad::~SLSquad() = default;

void SLSquad::clearUnits()
{
    m_units.clear();
}

SLSquadUnit* SLSquad::addUnit()
{
    // The cap is SquadSize, so a size of 0 or less admits no unit.
    if (getUnitsCount() >= m_params->SquadSize) {
        return nullptr;
    }
    m_units.push_back(std::make_unique<SLSquadUnit>(*m_params));
    return m_units.back().get();
}

void SLSquad::fillUnits()
{
    // Appends to the existing units rather than replacing them.
    for (int32_t i = 0; i < m_params->SquadSize; ++i) {
        m_units.push_back(std::make_unique<SLSquadUnit>(*m_params));
    }
}

bool SLSquad::isDead() const
{
    // Uses the 0.001 health threshold of isAlive, so near-zero health counts as dead.
    return std::none_of(m_units.begin(), m_units.end(), [](const auto& unit) { return unit->isAlive(); });
}

int32_t SLSquad::countDeadUnits() const
{
    return static_cast<int32_t>(
        std::count_if(m_units.begin(), m_units.end(), [](const auto& unit) { return !unit->isAlive(); }));
}

int32_t SLSquad::removeDeadUnits()
{
    const auto before = m_units.size();
    std::erase_if(m_units, [](const auto& unit) { return !unit->isAlive(); });
    return static_cast<int32_t>(before - m_units.size());
}

void SLSquad::kill()
{
    for (auto& unit : m_units) {
        // The units stay in the squad at zero health; removeDeadUnits takes them out.
        unit->Health = 0.0f;
    }
}

float SLSquad::getAverageMoral() const
{
    if (m_units.empty()) {
        return 0.0f;
    }
    float sum = 0.0f;
    for (const auto& unit : m_units) {
        sum += unit->Moral;
    }
    return sum / static_cast<float>(m_units.size());
}

float SLSquad::getAverageExperience() const
{
    if (m_units.empty()) {
        return 0.0f;
    }
    float sum = 0.0f;
    for (const auto& unit : m_units) {
        sum += unit->Experience;
    }
    return sum / static_cast<float>(m_units.size());
}

float SLSquad::getHealthRatio() const
{
    if (m_params->SquadSize <= 0) {
        return 0.0f;
    }
    float sum = 0.0f;
    for (const auto& unit : m_units) {
        sum += unit->Health;
    }
    // The sum is divided by SquadSize, not by the unit count, so missing units count as lost
    // health. A size of 10 with 8 units at 1.0 gives 0.8.
    return sum / static_cast<float>(m_params->SquadSize);
}

void SLSquad::setMoral(float value, bool add)
{
    for (auto& unit : m_units) {
        // Moral is kept within 0 to 1: with add set, 0.9 plus 0.3 becomes 1.0.
        unit->Moral = std::clamp(add ? unit->Moral + value : value, 0.0f, 1.0f);
    }
}

void SLSquad::addMoralPercent(float percent)
{
    for (auto& unit : m_units) {
        // The percent is scaled by 0.01, so 25 adds 0.25 before clamping.
        unit->Moral = std::clamp(unit->Moral + percent * 0.01f, 0.0f, 1.0f);
    }
}

void SLSquad::applyAmmoFactor(float factor)
{
    for (auto& unit : m_units) {
        // A negative factor is treated as 0, which empties the ammo instead of making it negative.
        unit->Ammo *= std::max(factor, 0.0f);
    }
}

void SLSquad::dailyUpdate()
{
    const float full = m_params->Health;
    const float step = m_params->getDailyStep();
    // A type that cannot heal never reinforces either.
    if (step == 0.0f) {
        return;
    }
    for (auto& unit : m_units) {
        if (full > unit->Health) {
            // Healing stops at the type's full health: with a full health of 1.0 and a step of
            // 0.25, 0.9 becomes 1.0.
            unit->Health = std::max(std::min(unit->Health + step, full), 0.0f);
        }
    }
    if (getUnitsCount() < m_params->SquadSize) {
        // While the squad is short, its progress gains one daily step. With a step of full /
        // ProductionTime, a new unit arrives after ProductionTime days, for example four days for
        // a time of 4. The progress then restarts from 0.
        reinforcementProgress += step;
        if (reinforcementProgress >= full) {
            addUnit();
            reinforcementProgress = 0.0f;
        }
    }
}

void SLSquad::bindId(bool loading, const Attr::AttributeHandle& node)
{
    if (loading) {
        m_id = SLSaveNodes::getInteger(node, "Id", 0);
        return;
    }
    SLSaveNodes::setInteger(node, "Id", m_id);
}

void SLSquad::store(bool binaryUnits, const Attr::AttributeHandle& node)
{
    bindId(false, node);
    SLSaveNodes::setString(node, "Type", m_params->name);
    // CountUnits lets restore know how many units the squad held, even when some Unit children are
    // missing.
    SLSaveNodes::setInteger(node, "CountUnits", getUnitsCount());
    for (size_t j = 0; j < m_units.size(); ++j) {
        SLSquadUnit::bind(*m_units[j], node, false, "Unit" + std::to_string(j), binaryUnits);
    }
}

bool SLSquad::restore(const Attr::AttributeHandle& node, bool recreate)
{
    bindId(true, node);
    // With recreate, the units are rebuilt from the saved children, so the squad's size follows
    // the save. Otherwise the existing units are overwritten in place, and saved children beyond
    // their count are ignored.
    if (recreate) {
        clearUnits();
        const int32_t count = SLSaveNodes::getInteger(node, "CountUnits", 0);
        // Walk the unit children that exist rather than every index up to
        // the count: a huge count from bad data costs nothing.
        const std::vector<int32_t> present = SLSaveNodes::indexedChildren(node, "Unit", count);
        for (int32_t j : present) {
            auto unit = std::make_unique<SLSquadUnit>();
            if (SLSquadUnit::bind(*unit, node, true, "Unit" + std::to_string(j), true)) {
                m_units.push_back(std::move(unit));
            }
        }
        // Only children named Unit0 through Unit(count - 1) count as present. When some are
        // missing, the squad logs a warning and continues with fewer units.
        if (static_cast<int32_t>(present.size()) < count) {
            logWarning("SLSquad: squad %d of \"%s\" holds %d of its %d units; the missing ones are dropped",
                m_id, m_params->name.c_str(), static_cast<int32_t>(present.size()), count);
        }
    } else {
        for (size_t j = 0; j < m_units.size(); ++j) {
            SLSquadUnit::bind(*m_units[j], node, true, "Unit" + std::to_string(j), true);
        }
    }
    // The tactic flag is read in both modes; a missing key clears it.
    setFlag(SLSQUAD_TACTIC, SLSaveNodes::getBoolean(node, "Tactic"));
    return true;
}
