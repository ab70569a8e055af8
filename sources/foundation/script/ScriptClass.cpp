#include "foundation/script/ScriptClass.h"

#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"
#include "platform/lua/LuaState.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <unordered_map>

namespace ScriptMgr {
namespace {

// Counts script class constructions in the process; ids are never reused.
int s_nextClassId = 0;

// Registry key of the weak-keyed table: object table -> its tag.
const char kTagTableKey = 0;

// What an object table is, kept where scripts cannot change it.
struct ObjectTag {
    const void* typeKey;
    uint32_t ownerSerial;
    uint32_t lifeSlot;
    uint64_t generation;
    void* object;
};

// The registries are never destroyed: script classes and bound objects may
// be static objects that die after them at exit.
std::vector<uint8_t>& ownerLives()
{
    static auto* alive = new std::vector<uint8_t>();
    return *alive;
}

bool ownerAlive(uint32_t serial)
{
    const std::vector<uint8_t>& lives = ownerLives();
    return serial < lives.size() && lives[serial] != 0;
}

// Lives of the objects handed to Lua. Each life key (an object address)
// holds a slot while it lives; the slot's generation is what its tables
// carry, so checking a table is one array read. Generations are never
// reused, so a freed and reused slot does not revive old tables.
struct ObjectLives {
    using SlotMap = std::unordered_map<const void*, uint32_t>;
    std::vector<uint64_t> generations; // 0: free slot
    std::vector<uint32_t> freeSlots;
    SlotMap slotOf;
    // Nodes of forgotten objects, reused so that short-lived objects (the
    // mouse events handed to handlers) cost no allocation once warm.
    std::vector<SlotMap::node_type> spareNodes;
    uint64_t lastGeneration = 0;
};

constexpr size_t kMaxSpareNodes = 64;

ObjectLives& objectLives()
{
    static auto* lives = [] {
        auto* made = new ObjectLives();
        made->spareNodes.reserve(kMaxSpareNodes);
        return made;
    }();
    return *lives;
}

void lifeOf(const void* lifeKey, uint32_t& slot, uint64_t& generation)
{
    ObjectLives& lives = objectLives();
    auto it = lives.slotOf.find(lifeKey);
    bool inserted = false;
    if (it == lives.slotOf.end()) {
        if (!lives.spareNodes.empty()) {
            ObjectLives::SlotMap::node_type node = std::move(lives.spareNodes.back());
            lives.spareNodes.pop_back();
            node.key() = lifeKey;
            node.mapped() = 0;
            it = lives.slotOf.insert(std::move(node)).position;
        } else {
            it = lives.slotOf.try_emplace(lifeKey, 0).first;
        }
        inserted = true;
    }
    if (inserted) {
        if (!lives.freeSlots.empty()) {
            it->second = lives.freeSlots.back();
            lives.freeSlots.pop_back();
        } else {
            it->second = static_cast<uint32_t>(lives.generations.size());
            lives.generations.push_back(0);
        }
        lives.generations[it->second] = ++lives.lastGeneration;
    }
    slot = it->second;
    generation = lives.generations[slot];
}

bool isTagLive(const ObjectTag& tag)
{
    const std::vector<uint64_t>& generations = objectLives().generations;
    return ownerAlive(tag.ownerSerial) && tag.lifeSlot < generations.size()
        && generations[tag.lifeSlot] == tag.generation;
}

void pushTagTable(lua_State* L)
{
    LuaPlus::pushRegistryTable(L, &kTagTableKey, [](lua_State* state) {
        lua_newtable(state);
        lua_pushliteral(state, "k");
        lua_setfield(state, -2, "__mode");
        lua_setmetatable(state, -2);
    });
}

enum class TableCheck { Live, NoPtr, NotObject, OtherClass, Stale };

// Looks at the table at `table` with the tag table at `tagTable`. The tag
// alone says what a table stands for: a "_ptr" a script changed does not
// redirect anything. typeKey null accepts any class.
TableCheck inspectTable(lua_State* L, int table, int tagTable, const void* typeKey, void*& object,
    const void** foundKey = nullptr)
{
    lua_pushvalue(L, table);
    lua_rawget(L, tagTable);
    const ObjectTag* tag
        = lua_type(L, -1) == LUA_TUSERDATA ? static_cast<const ObjectTag*>(lua_touserdata(L, -1)) : nullptr;
    lua_pop(L, 1);
    if (!tag) {
        return TableCheck::NotObject;
    }
    if (typeKey && tag->typeKey != typeKey) {
        return TableCheck::OtherClass;
    }
    if (!isTagLive(*tag)) {
        return TableCheck::Stale;
    }
    object = tag->object;
    if (foundKey) {
        *foundKey = tag->typeKey;
    }
    return TableCheck::Live;
}

// Whether a table has a "_ptr" at all (a plain table stands for no object).
bool hasPtrField(lua_State* L, int table)
{
    lua_pushliteral(L, "_ptr");
    lua_rawget(L, table);
    bool present = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return present;
}

// getObjectPtr and ScriptClass<T>::getObject from native code.
// typeKeys: the accepted classes; an empty list accepts any.
void* objectFromHandle(
    const LuaPlus::LuaObject& table, std::span<const void* const> typeKeys, const char* caller)
{
    auto accepted = [typeKeys](const void* key) {
        return typeKeys.empty() || std::find(typeKeys.begin(), typeKeys.end(), key) != typeKeys.end();
    };
    const detail::ReceiverCache& receiver = detail::g_receiver;
    if (receiver.table && table.getPointer() == receiver.table
        && receiver.invalidations == detail::g_receiverInvalidations && accepted(receiver.typeKey)) {
        return receiver.object;
    }
    if (table.isNil()) {
        return nullptr;
    }
    if (!table.isTable()) {
        logWarning("%s: a %s is not an object table", caller, table.getTypeName().c_str());
        return nullptr;
    }
    lua_State* L = table.getState()->getCState();
    int top = lua_gettop(L);
    table.push(L);
    pushTagTable(L);
    void* object = nullptr;
    const void* foundKey = nullptr;
    TableCheck check = inspectTable(L, top + 1, top + 2, nullptr, object, &foundKey);
    if (check == TableCheck::Live && !accepted(foundKey)) {
        check = TableCheck::OtherClass;
    }
    if (check == TableCheck::NotObject && !hasPtrField(L, top + 1)) {
        check = TableCheck::NoPtr;
    }
    lua_settop(L, top);
    switch (check) {
    case TableCheck::Live:
        return object;
    case TableCheck::NoPtr:
        return nullptr;
    case TableCheck::NotObject:
        logWarning("%s: refused a table that is not an object table of the game", caller);
        return nullptr;
    case TableCheck::OtherClass:
        logWarning("%s: refused the object table of another class", caller);
        return nullptr;
    case TableCheck::Stale:
        logWarning("%s: refused the object table of an object that no longer exists", caller);
        return nullptr;
    }
    return nullptr;
}

} // namespace

namespace detail {

ReceiverCache g_receiver;
uint64_t g_receiverInvalidations = 0;

namespace {
// Registry key of the last receiver table checked live, and what it was.
const char kLastReceiverKey = 0;
ReceiverCache s_lastReceiver;
} // namespace

uint32_t acquireOwnerSerial()
{
    ownerLives().push_back(1);
    return static_cast<uint32_t>(ownerLives().size() - 1);
}

void releaseOwnerSerial(uint32_t serial)
{
    if (serial < ownerLives().size()) {
        ownerLives()[serial] = 0;
    }
    ++g_receiverInvalidations;
}

bool isOwnerAlive(uint32_t serial)
{
    return ownerAlive(serial);
}

void checkOwner(lua_State* L, const BindingHeader& header)
{
    if (ownerAlive(header.ownerSerial)) {
        return;
    }
    lua_Debug ar;
    const char* name = "?";
    if (lua_getstack(L, 0, &ar) && lua_getinfo(L, "n", &ar) && ar.name) {
        name = ar.name;
    }
    LuaPlus::scriptError(L, "`%s' belongs to a script binding that no longer exists", name);
}

void* checkReceiver(lua_State* L, const BindingHeader& header, const void*& table)
{
    checkOwner(L, header);
    if (lua_type(L, 1) != LUA_TTABLE) {
        LuaPlus::argError(L, 1, "bad argument: not an object");
    }
    // Scripts call methods on one object many times in a row: the last
    // table found live is remembered, and kept from the collector so that
    // no other table can take its address while it is. Any object or owner
    // going, or the state closing, makes the memory stale.
    const void* address = lua_topointer(L, 1);
    if (address == s_lastReceiver.table && s_lastReceiver.typeKey == header.typeKey
        && s_lastReceiver.invalidations == g_receiverInvalidations) {
        table = address;
        return s_lastReceiver.object;
    }
    void* object = nullptr;
    switch (inspectTable(L, 1, lua_upvalueindex(2), header.typeKey, object)) {
    case TableCheck::Live:
        table = address;
        lua_pushlightuserdata(L, const_cast<char*>(&kLastReceiverKey));
        lua_pushvalue(L, 1);
        lua_rawset(L, LUA_REGISTRYINDEX);
        s_lastReceiver = ReceiverCache { address, object, header.typeKey, g_receiverInvalidations };
        return object;
    case TableCheck::OtherClass:
        LuaPlus::argError(L, 1, "bad argument: object of another class");
    case TableCheck::Stale:
        LuaPlus::argError(L, 1, "bad argument: object no longer exists");
    default:
        LuaPlus::argError(L, 1, "bad argument: not an object");
    }
}

bool defineBoundGlobal(const std::string& name, lua_CFunction dispatcher, const void* binding, size_t size)
{
    ScriptManager* manager = ScriptManager::getInstance();
    if (!manager || !manager->getState()) {
        logError(
            "ScriptMgr: cannot define the script function \"%s\" without a script manager", name.c_str());
        return false;
    }
    LuaPlus::LuaState* state = manager->getState();
    lua_State* L = state->getCState();
    lua_pushlstring(L, name.data(), name.size());
    void* copy = lua_newuserdata(L, size);
    std::memcpy(copy, binding, size);
    static_cast<BindingHeader*>(copy)->state = state;
    pushTagTable(L);
    lua_pushcclosure(L, dispatcher, 2);
    lua_rawset(L, LUA_GLOBALSINDEX);
    return true;
}

void* objectOfType(const LuaPlus::LuaObject& table, const void* typeKey)
{
    return objectFromHandle(table, std::span<const void* const>(&typeKey, 1), "ScriptClass::getObject");
}

void* objectOfTypes(const LuaPlus::LuaObject& table, std::initializer_list<const void*> typeKeys)
{
    return objectFromHandle(
        table, std::span<const void* const>(typeKeys.begin(), typeKeys.size()), "ScriptClass::getObject");
}

} // namespace detail

void forgetScriptObject(const ScriptBound* object)
{
    ObjectLives& lives = objectLives();
    auto it = object ? lives.slotOf.find(object) : lives.slotOf.end();
    if (it == lives.slotOf.end()) {
        return;
    }
    lives.generations[it->second] = 0;
    lives.freeSlots.push_back(it->second);
    if (lives.spareNodes.size() < kMaxSpareNodes) {
        lives.spareNodes.push_back(lives.slotOf.extract(it));
    } else {
        lives.slotOf.erase(it);
    }
    ++detail::g_receiverInvalidations;
}

ScriptBound::~ScriptBound()
{
    forgetScriptObject(this);
}

void* getObjectPtr(const LuaPlus::LuaObject& table)
{
    return objectFromHandle(table, {}, "getObjectPtr");
}

ScriptClassBase::ScriptClassBase()
    : ScriptClassBase(nullptr)
{
}

ScriptClassBase::ScriptClassBase(const void* typeKey)
    : m_id(s_nextClassId++)
    , m_prefix("class" + std::to_string(m_id) + "_")
    , m_typeKey(typeKey ? typeKey : this)
    , m_serial(detail::acquireOwnerSerial())
{
}

ScriptClassBase::~ScriptClassBase()
{
    // The interpreter is not touched: globals and tables stay, and refuse to run.
    detail::releaseOwnerSerial(m_serial);
}

void ScriptClassBase::removeMethodGlobals()
{
    ScriptManager* manager = ScriptManager::getInstance();
    if (!manager || !manager->getState()) {
        return;
    }
    lua_State* L = manager->getState()->getCState();
    for (const std::string& name : m_globalNames) {
        lua_pushlstring(L, name.data(), name.size());
        lua_pushnil(L);
        lua_rawset(L, LUA_GLOBALSINDEX);
    }
}

void ScriptClassBase::addMethod(
    const std::string& name, lua_CFunction dispatcher, const void* binding, size_t size)
{
    m_methodNames.push_back(name);
    m_globalNames.push_back(getGlobalName(name));
    detail::defineBoundGlobal(m_globalNames.back(), dispatcher, binding, size);
}

LuaPlus::LuaObject ScriptClassBase::createTable(
    void* object, ScriptClassBase* scriptClass, const ScriptBound* life)
{
    ScriptManager* manager = ScriptManager::getInstance();
    if (!manager) {
        logError("ScriptMgr: cannot hand an object to Lua without a script manager");
        return LuaPlus::LuaObject();
    }
    if (!object || !scriptClass || !manager->getState()) {
        if (object && !scriptClass) {
            logError("ScriptMgr: cannot hand an object to Lua without its script class");
        }
        return manager->newNil();
    }
    LuaPlus::LuaState* state = manager->getState();
    lua_State* L = state->getCState();
    int top = lua_gettop(L);
    lua_newtable(L);
    int table = top + 1;
    lua_pushliteral(L, "_ptr");
    lua_pushlightuserdata(L, object);
    lua_rawset(L, table);
    const std::vector<std::string>& methods = scriptClass->m_methodNames;
    const std::vector<std::string>& globals = scriptClass->m_globalNames;
    for (size_t i = 0; i < methods.size(); ++i) {
        lua_pushlstring(L, methods[i].data(), methods[i].size());
        lua_pushlstring(L, globals[i].data(), globals[i].size());
        lua_rawget(L, LUA_GLOBALSINDEX);
        lua_rawset(L, table);
    }
    uint32_t lifeSlot = 0;
    uint64_t generation = 0;
    lifeOf(life, lifeSlot, generation);
    pushTagTable(L);
    lua_pushvalue(L, table);
    auto* tag = static_cast<ObjectTag*>(lua_newuserdata(L, sizeof(ObjectTag)));
    *tag = ObjectTag { scriptClass->m_typeKey, scriptClass->m_serial, lifeSlot, generation, object };
    lua_rawset(L, -3);
    LuaPlus::LuaObject result(state, L, table);
    lua_settop(L, top);
    return result;
}

} // namespace ScriptMgr
