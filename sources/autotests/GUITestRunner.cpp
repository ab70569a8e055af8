// The test browser, the nested-test set and the browser's top level.
#include "autotests/GUITestRunner.h"

#include "autotests/ObjectRepository.h"
#include "autotests/scenarios/TestSuiteEx.h"
#include "foundation/log/Log.h"
#include "foundation/text/StringUtils.h"
#include "gui_elements/elements/GuiElement.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "gui_elements/widgets/CListBoxGuiElement.h"

GUITestRunner::GUITestRunner(const std::string& name)
    : m_name(name)
{
}

// Returns at once when this browser already has an overlay, so repeated calls build nothing twice.
// A failed create leaves m_overlay null, so a later call tries again.
void GUITestRunner::show()
{
    gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    gui_elements::GuiManager* elements = gui_elements::GuiManager::getInstance();
    if (m_overlay != nullptr || overlays == nullptr || elements == nullptr) {
        return;
    }
    m_overlay = overlays->create(m_name + "/MainOverlay");
    if (m_overlay == nullptr) {
        return;
    }
    m_overlay->setZOrder(kOverlayZOrder);
    // The panel is looked up by this browser's name first and made from the template only when no
    // element has that name.
    m_panel = elements->findElement(m_name);
    if (m_panel == nullptr) {
        m_panel = elements->createElementFromTemplate(kPanelTemplate, kPanelType, m_name, false);
    }
    // Without a panel the overlay made above is kept, so a later show stops at its first check and
    // does not try again.
    if (m_panel == nullptr) {
        logWarning("test browser: no panel from the template \"%s\"", kPanelTemplate);
        return;
    }
    // dynamic_cast gives null when the element under that name is not a list box; refreshList then
    // does nothing.
    m_listBox
        = dynamic_cast<gui_elements::CListBoxGuiElement*>(elements->findElement(m_name + "/MainListBox"));
    // Only the buttons that are found get a caption; a missing one is passed over.
    for (const auto& [suffix, caption] :
        { std::pair { "/BackButton", "Back" }, std::pair { "/CloseButton", "Close" } }) {
        if (gui_elements::GuiElement* button = elements->findElement(m_name + suffix)) {
            button->setCaption(stringToWide(caption));
        }
    }
    // The panel goes into the overlay before the overlay is shown.
    m_overlay->add2D(m_panel);
    m_overlay->show();
}

void GUITestRunner::refreshList()
{
    if (m_listBox == nullptr) {
        return;
    }
    // Cleared first, so calling refreshList again replaces the items instead of adding them a
    // second time.
    m_listBox->clear();
    std::vector<std::string> names;
    collectTopLevelAutotestNames(names);
    for (const std::string& name : names) {
        // Empty registry names are left out of the list.
        if (!name.empty()) {
            m_listBox->insertItem(stringToWide(name), -1, WString());
        }
    }
}

GUITestRunner::~GUITestRunner() = default;

GUITestRunner* openGUITestRunner()
{
    // The runner is kept only in the keeper's object list, with no entry in its names.
    auto* runner = new GUITestRunner(generateUniqueName());
    ObjectRepository& repository = ObjectRepository::instance();
    auto& keeper = ObjectRepository::keeper<GUITestRunner>::instance();
    // The keeper is registered in both sets, so it is among the keepers an ordinary clean-up
    // leaves alone.
    repository.keepers.insert(&keeper);
    repository.persistentKeepers.insert(&keeper);
    keeper.objects.push_back(runner);
    // A cleaner that is already linked is kept; the deleting cleaner is made only when there is
    // none.
    if (!keeper.objCleaner) {
        keeper.objCleaner = std::make_unique<ObjectRepository::obj_cleaner<GUITestRunner>>();
    }
    runner->show();
    runner->refreshList();
    if (gui_elements::Overlay* overlay = runner->getOverlay()) {
        overlay->show();
    }
    runner->setVisible(true);
    return runner;
}

std::set<std::string>& getNestedAutotestNames()
{
    // A function-local static exists by the time any static registration calls this, whatever
    // order the translation units start in.
    static std::set<std::string> names;
    return names;
}

void collectTopLevelAutotestNames(std::vector<std::string>& names)
{
    names.clear();
    const std::set<std::string>& nested = getNestedAutotestNames();
    for (const auto& entry : getAutotestFactory()) {
        // Only names absent from the nested set are kept: with "TankTest" nested and "HouseTest"
        // not, only "HouseTest" is pushed.
        if (nested.count(entry.first) == 0) {
            names.push_back(entry.first);
        }
    }
}
