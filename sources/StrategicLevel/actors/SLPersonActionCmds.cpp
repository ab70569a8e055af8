// Type names of the person orders.
#include "StrategicLevel/actors/SLPersonActionCmds.h"

#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/actors/SLPersonSeaRoute.h"
#include "StrategicLevel/actors/SLSquad.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/text/ValueConversions.h"

SLGoToPointActionCmd::SLGoToPointActionCmd(
    const Vector3& point, SLPerson* person, int32_t first, std::string orderName, int32_t second)
    : m_point(point)
    , m_person(person)
    , m_first(first)
    , m_orderName(std::move(orderName))
    , m_second(second)
{
}

SLPerson* SLGoToPointActionCmd::person() const
{
    return m_person != nullptr ? m_person : static_cast<SLPerson*>(owner);
}

int32_t SLGoToPointActionCmd::execute(int32_t phase)
{
    SLPerson* walker = person();
    if (phase != CMD_PHASE_START || walker == nullptr) {
        return CMD_RESULT_RUNNING;
    }
    walker->setTarget(m_point);
    return walker->findPath(m_point, false) ? CMD_RESULT_RUNNING : CMD_RESULT_DONE;
}

int32_t SLGoToPointActionCmd::update()
{
    const SLPerson* walker = person();
    return walker != nullptr && walker->isMoving() ? CMD_UPDATE_RUNNING : CMD_UPDATE_FINISHED;
}

void SLGoToPointActionCmd::save(const SharedPtr<Attr::AbstractAttribute>& node)
{
    AbstractCommand::save(node);
    Attr::getOrCreateChild(node, "Point", Attr::TYPE_STRING)->setValueString(vector3ToString(m_point));
    Attr::getOrCreateChild(node, "OrderName", Attr::TYPE_STRING)->setValueString(m_orderName);
}

bool SLGoToPointActionCmd::load(const SharedPtr<Attr::AbstractAttribute>& node)
{
    if (!AbstractCommand::load(node)) {
        return false;
    }
    m_point = stringToVector3(Attr::getStringValue(Attr::findChild(node, "Point"), std::string()));
    m_orderName = Attr::getStringValue(Attr::findChild(node, "OrderName"), std::string());
    return true;
}

const std::string& SLGoToPointActionCmd::getTypeName() const
{
    static const std::string name("SLGoToPointActionCmd");
    return name;
}

const std::string& SLGoToPersonActionCmd::getTypeName() const
{
    static const std::string name("SLGoToPersonActionCmd");
    return name;
}

const std::string& SLAttackCityActionCmd::getTypeName() const
{
    static const std::string name("SLAttackCityActionCmd");
    return name;
}

const std::string& SLAttackPersonActionCmd::getTypeName() const
{
    static const std::string name("SLAttackPersonActionCmd");
    return name;
}

const std::string& SLForcesExchangeActionCmd::getTypeName() const
{
    static const std::string name("SLForcesExchangeActionCmd");
    return name;
}

const std::string& SLBuildFortificationActionCmd::getTypeName() const
{
    static const std::string name("SLBuildFortificationActionCmd");
    return name;
}

SLSeaModeActionCmd::SLSeaModeActionCmd(SLCity* destination, SLPerson* actor)
    : m_destination(destination)
    , m_actor(actor)
    , m_actorId(actor != nullptr ? actor->getId() : -1)
{
    if (actor != nullptr) {
        actor->getSeaRoute()->setDestinationPort(destination);
    }
}

SLSeaModeActionCmd::~SLSeaModeActionCmd()
{
    if (SLPerson* person = actor()) {
        person->getSeaRoute()->endSeaMode();
    }
}

SLPerson* SLSeaModeActionCmd::actor() const
{
    if (m_actor != nullptr) {
        return m_actor;
    }
    const SLPersonManager* persons = SLPersonManager::getInstance();
    return persons != nullptr ? persons->getPerson(m_actorId) : nullptr;
}

int32_t SLSeaModeActionCmd::execute(int32_t phase)
{
    SLPerson* person = actor();
    if (phase != CMD_PHASE_START) {
        return CMD_RESULT_RUNNING;
    }
    if (person == nullptr || !person->getSeaRoute()->startSeaMode(person->getZoneCity(), m_destination)) {
        exitCode = 1;
        return CMD_RESULT_DONE;
    }
    return CMD_RESULT_RUNNING;
}

int32_t SLSeaModeActionCmd::update()
{
    const SLPerson* person = actor();
    return person != nullptr && person->isAtSea() ? CMD_UPDATE_RUNNING : CMD_UPDATE_FINISHED;
}

void SLSeaModeActionCmd::save(const SharedPtr<Attr::AbstractAttribute>& node)
{
    AbstractCommand::save(node);
    SLSaveNodes::setInteger(node, "ActorId", m_actorId);
    SLSaveNodes::setString(node, "City", m_destination != nullptr ? m_destination->getName() : std::string());
}

bool SLSeaModeActionCmd::load(const SharedPtr<Attr::AbstractAttribute>& node)
{
    if (!node || !AbstractCommand::load(node)) {
        return false;
    }
    m_actorId = SLSaveNodes::getInteger(node, "ActorId", -1);
    const SLCityManager* cities = SLCityManager::getInstance();
    m_destination = cities != nullptr ? cities->getCity(SLSaveNodes::getString(node, "City")) : nullptr;
    return true;
}

const std::string& SLSeaModeActionCmd::getTypeName() const
{
    static const std::string name("SLSeaModeActionCmd");
    return name;
}

const std::string& SLEscortActionCmd::getTypeName() const
{
    static const std::string name("SLEscortActionCmd");
    return name;
}

const std::string& SLRemoveEscortActionCmd::getTypeName() const
{
    static const std::string name("SLRemoveEscortActionCmd");
    return name;
}
