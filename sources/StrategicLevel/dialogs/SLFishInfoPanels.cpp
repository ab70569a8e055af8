/*
 * Fills and places the map's floating info panels for persons, cities and fortifications. Each
 * panel stores only an id and looks its object up again in update() and updatePosition(), so an
 * object that is gone leaves the panel hidden and unmoved. update() decides visibility from the
 * kind's switch in isInfoPanelKindShown() and from the object's figure. fillPanel() then writes
 * the name, squad count and influence icons, and updatePosition() anchors the panel over the
 * figure through overFigure().
 */
#include "StrategicLevel/dialogs/SLFishInfoPanels.h"

#include "StrategicLevel/actors/SLArmy.h"
#include "StrategicLevel/actors/SLPerson.h"
#include "StrategicLevel/actors/SLPersonManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/dialogs/SLStrategicWindows.h"
#include "StrategicLevel/objects/SLGameObject.h"
#include "StrategicLevel/visuals/SLCityFish.h"
#include "StrategicLevel/visuals/SLFishManager.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/text/StringUtils.h"
#include "gamegui/texts/CStringTable.h"
#include "gui_elements/elements/GuiElement.h"

namespace {

// Squads of an army as the panels write them; "0" without an army.
WString squadsText(const SLArmy* army)
{
    return intToWString(army != nullptr ? army->getCount() : 0);
}

void setPartCaption(const SLFishInfoPanel& panel, const char* part, const WString& caption)
{
    // The caption is written only when it differs, so an unchanged caption is not set again every
    // frame.
    if (gui_elements::GuiElement* element = panel.findPart(part);
        element != nullptr && element->getCaption() != caption) {
        element->setCaption(caption);
    }
}

// An influence's tooltip: its name's text and, when a person put it there,
// that person's name.
WString influenceToolTip(const SLSkillInfluence& influence)
{
    WString text = CStringTable::instance().getText(influence.name);
    const SLPersonManager* persons = SLPersonManager::getInstance();
    if (const SLPerson* author = persons != nullptr ? persons->getPerson(influence.authorId) : nullptr) {
        text += u"\n";
        text += author->getNameW();
    }
    return text;
}

// The icons of the influences on the object, first to last, as far as the
// panel has icons; the rest are hidden.
void fillInfluenceIcons(const SLFishInfoPanel& panel, const SLGameObject* object)
{
    const SLFishInfoPanelManager* manager = SLFishInfoPanelManager::getInstance();
    SLSkillInfluenceIconHint* hint = manager != nullptr ? manager->getIconHint() : nullptr;
    // Without an object the count is 0 and all four icons are hidden; with 6 influences only the
    // first 4 get icons.
    const size_t count = object != nullptr ? object->getSkillInfluences().size() : 0;
    for (int32_t slot = 0; slot < kInfoPanelIcons; ++slot) {
        const std::string part = "Icon" + std::to_string(slot);
        gui_elements::GuiElement* icon = panel.findPart(part.c_str());
        if (icon == nullptr) {
            continue;
        }
        if (static_cast<size_t>(slot) >= count) {
            if (icon->isVisible()) {
                icon->hide();
            }
            continue;
        }
        const WString tip = influenceToolTip(object->getSkillInfluences()[static_cast<size_t>(slot)]);
        // Tooltip and visibility change only when they differ, while the hint listener is attached
        // on every pass.
        if (icon->getToolTip() != tip) {
            icon->setToolTip(tip);
        }
        icon->setToolTipListener(hint);
        if (!icon->isVisible()) {
            icon->show();
        }
    }
}

// Shows the panel with its name, its army's squads and the object's
// influences, or hides it.
void fillPanel(SLFishInfoPanel& panel, bool shown, const WString& name, const SLArmy* army,
    const SLGameObject* influences)
{
    if (!shown) {
        panel.hide();
        return;
    }
    panel.show();
    setPartCaption(panel, "Name", name);
    setPartCaption(panel, "Army", squadsText(army));
    fillInfluenceIcons(panel, influences);
}

// Over a figure: its position raised by the figure's height and moved
// north by its half depth, so that seen from straight above as well the
// panel hangs over the figure rather than on it.
Vector3 overFigure(const Vector3& pos, float height, float halfDepth)
{
    // A figure at (10, 0, 5) with height 20 and half depth 3 gives (10, 20, 8).
    return Vector3(pos.x, pos.y + height, pos.z + halfDepth);
}

// Persons are raised by this fixed height, with their figure's radius used as the half depth.
constexpr float kPersonPanelHeight = 20.0f;

} // namespace

bool isInfoPanelKindShown(SLFishInfoPanelManager::List list)
{
    switch (list) {
    case SLFishInfoPanelManager::Cities:
        // Cities follow bit 0 of the info-panel switches, persons and fortifications follow their
        // own console variables, and any other list is never shown.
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
    // A dead person, one out of the game, or one whose figure is hidden or missing leaves the
    // panel hidden.
    const bool shown = isInfoPanelKindShown(SLFishInfoPanelManager::Persons) && figure != nullptr
        && figure->visible && person->isInGame() && !person->isDead();
    if (!shown) {
        fillPanel(*this, false, WString(), nullptr, nullptr);
        return;
    }
    // The person itself is passed as the source of the influence icons.
    fillPanel(*this, true, person->getNameW(), person->getArmy(), person);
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
    if (!shown) {
        fillPanel(*this, false, WString(), nullptr, nullptr);
        return;
    }
    // The city's army gives the squad count, and its skill influences feed the icons.
    fillPanel(*this, true, city->getNameW(), city->getArmy(), city->getSkillInfluences());
}

void SLCityInfoPanel::updatePosition()
{
    const SLCity* city = findCity();
    const SLCityFish* figure = city != nullptr ? city->getFish() : nullptr;
    if (figure != nullptr) {
        // A city's panel rises by its figure's full height and moves north by half the figure's
        // depth.
        placeAbove(overFigure(figure->getPos(), figure->getSize().y, figure->getSize().z * 0.5f));
    }
}

// A fortification without a city gets index -1, naming its panel "SLFortInfo/-1".
SLFortificationInfo::SLFortificationInfo(const SLFortification* fortification)
    : SLFishInfoPanel(std::string(kOverlay) + "/"
            + std::to_string(fortification->getCity() != nullptr ? fortification->getCity()->getId() : -1),
        kOverlay, kTemplate)
    , m_cityIndex(fortification->getCity() != nullptr ? fortification->getCity()->getId() : -1)
{
}

SLFortification* SLFortificationInfo::findFortification() const
{
    // A linear search over all fortifications for the one whose city has the stored index; the
    // first match wins, and null when none does.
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
    if (!shown) {
        fillPanel(*this, false, WString(), nullptr, nullptr);
        return;
    }
    // A fortification carries no skill influences: its icons stay hidden.
    fillPanel(*this, true, CStringTable::instance().getText("IDS_Fortification"), fortification->getArmy(),
        nullptr);
}

void SLFortificationInfo::updatePosition()
{
    const SLFortification* fortification = findFortification();
    if (fortification == nullptr) {
        return;
    }
    // Without a figure, the panel is placed at the fortification's own fish position without being
    // raised.
    const SLCityFish* figure = fortification->getFish();
    placeAbove(figure != nullptr
            ? overFigure(figure->getPos(), figure->getSize().y, figure->getSize().z * 0.5f)
            : fortification->getFishPos());
}
