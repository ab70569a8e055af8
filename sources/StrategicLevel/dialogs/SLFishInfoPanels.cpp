#include "StrategicLevel/dialogs/SLFishInfoPanels.h"

#include "StrategicLevel/actors/SLArmy.h"
#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/core/SLCityFish.h"
#include "StrategicLevel/core/SLFishManager.h"
#include "StrategicLevel/dialogs/SLStrategicWindows.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/text/StringUtils.h"
#include "gamegui/texts/CStringTable.h"
#include "gui_elements/elements/GuiElement.h"

namespace {

// Squads of an army as the panels write them: " (n)", nothing without squads.
WString squadsSuffix(const SLArmy* army)
{
    const int32_t count = army != nullptr ? army->getCount() : 0;
    return count > 0 ? stringToWide(" (") + intToWString(count) + stringToWide(")") : WString();
}

void fillPanel(SLFishInfoPanel& panel, bool shown, const WString& caption)
{
    if (!shown) {
        panel.hide();
        return;
    }
    panel.show();
    if (gui_elements::GuiElement* element = panel.getElement();
        element != nullptr && element->getCaption() != caption) {
        element->setCaption(caption);
    }
}

// Over a figure: its position raised by the figure's height and moved
// north by its half depth, so that seen from straight above as well the
// panel hangs over the figure rather than on it.
Vector3 overFigure(const Vector3& pos, float height, float halfDepth)
{
    return Vector3(pos.x, pos.y + height, pos.z + halfDepth);
}

constexpr float kPersonPanelHeight = 20.0f;

} // namespace

bool isInfoPanelKindShown(SLFishInfoPanelManager::List list)
{
    switch (list) {
    case SLFishInfoPanelManager::Cities:
        return (getInfoPanelSwitches() & 1) != 0;
    case SLFishInfoPanelManager::Persons:
        return cv_sl_IsPersonInfoVisible->boolValue();
    case SLFishInfoPanelManager::Fortifications:
        return cv_sl_IsFortInfoVisible->boolValue();
    default:
        return false;
    }
}

SLPersonInfo::SLPersonInfo(const SLPerson* person)
    : SLFishInfoPanel(std::string(kOverlay) + "/" + std::to_string(person->getId()), kOverlay, kTemplate)
    , m_personId(person->getId())
{
}

SLPerson* SLPersonInfo::findPerson() const
{
    const SLPersonManager* persons = SLPersonManager::getInstance();
    return persons != nullptr ? persons->getPerson(m_personId) : nullptr;
}

void SLPersonInfo::update()
{
    SLPerson* person = findPerson();
    const SLMovableFish* figure = person != nullptr ? person->SLMovableGameObject::getFish() : nullptr;
    const bool shown = isInfoPanelKindShown(SLFishInfoPanelManager::Persons) && figure != nullptr
        && figure->visible && person->isInGame() && !person->isDead();
    fillPanel(*this, shown, shown ? person->getNameW() + squadsSuffix(person->getArmy()) : WString());
}

void SLPersonInfo::updatePosition()
{
    SLPerson* person = findPerson();
    const SLMovableFish* figure = person != nullptr ? person->SLMovableGameObject::getFish() : nullptr;
    if (figure != nullptr) {
        placeAbove(overFigure(figure->getPos(), kPersonPanelHeight, figure->radius));
    }
}

SLCityInfoPanel::SLCityInfoPanel(const SLCity* city)
    : SLFishInfoPanel(std::string(kOverlay) + "/" + std::to_string(city->getId()), kOverlay, kTemplate)
    , m_cityIndex(city->getId())
{
}

SLCity* SLCityInfoPanel::findCity() const
{
    const SLCityManager* cities = SLCityManager::getInstance();
    return cities != nullptr ? cities->getCityByIndex(m_cityIndex) : nullptr;
}

void SLCityInfoPanel::update()
{
    const SLCity* city = findCity();
    const SLCityFish* figure = city != nullptr ? city->getFish() : nullptr;
    const bool shown
        = isInfoPanelKindShown(SLFishInfoPanelManager::Cities) && figure != nullptr && figure->visible;
    fillPanel(*this, shown, shown ? city->getNameW() + squadsSuffix(city->getArmy()) : WString());
}

void SLCityInfoPanel::updatePosition()
{
    const SLCity* city = findCity();
    const SLCityFish* figure = city != nullptr ? city->getFish() : nullptr;
    if (figure != nullptr) {
        placeAbove(overFigure(figure->getPos(), figure->getSize().y, figure->getSize().z * 0.5f));
    }
}

SLFortificationInfo::SLFortificationInfo(const SLFortification* fortification)
    : SLFishInfoPanel(std::string(kOverlay) + "/"
            + std::to_string(fortification->getCity() != nullptr ? fortification->getCity()->getId() : -1),
        kOverlay, kTemplate)
    , m_cityIndex(fortification->getCity() != nullptr ? fortification->getCity()->getId() : -1)
{
}

SLFortification* SLFortificationInfo::findFortification() const
{
    for (SLFortification* fortification : SLFortification::getAll()) {
        if (fortification->getCity() != nullptr && fortification->getCity()->getId() == m_cityIndex) {
            return fortification;
        }
    }
    return nullptr;
}

void SLFortificationInfo::update()
{
    const SLFortification* fortification = findFortification();
    const bool shown = isInfoPanelKindShown(SLFishInfoPanelManager::Fortifications)
        && fortification != nullptr && fortification->isVisible();
    fillPanel(*this, shown,
        shown ? CStringTable::instance().getText("IDS_Fortification") + squadsSuffix(fortification->getArmy())
              : WString());
}

void SLFortificationInfo::updatePosition()
{
    const SLFortification* fortification = findFortification();
    if (fortification == nullptr) {
        return;
    }
    const SLCityFish* figure = fortification->getFish();
    placeAbove(figure != nullptr
            ? overFigure(figure->getPos(), figure->getSize().y, figure->getSize().z * 0.5f)
            : fortification->getFishPos());
}
