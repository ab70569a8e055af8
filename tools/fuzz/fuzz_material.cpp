// libFuzzer target for the ".mat" material script parser: every input is
// parsed as a material script, every material made is copied, and a panel
// takes each one as its look.
#include "FuzzReach.h"
#include "gui_elements/containers/PanelGuiElement.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/manager/GuiToolkit.h"
#include "gui_elements/materials/MaterialManager.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gui_elements::startUp();
    gui_elements::MaterialManager* materials = gui_elements::MaterialManager::getInstance();
    materials->initialise();
    materials->getSerializer().parseScript(data, size, "fuzz.mat");
    std::vector<std::string> names;
    for (int32_t id = 1; id < materials->getNextId(); ++id) {
        if (SharedPtr<Resource> material = materials->findById(id)) {
            names.push_back(material->getName());
        }
    }
    if (!names.empty()) {
        fuzz::reached();
    }
    gui_elements::GuiElement* panel = gui_elements::GuiManager::getInstance()->createAndRegisterElement(
        "Panel", "Panel", gui_elements::ElementMap::Instances);
    panel->setParameter("need_tiling", "true");
    for (const std::string& name : names) {
        materials->getMaterial(name)->clone("");
        panel->setMaterialName(name);
        panel->_update();
    }
    gui_elements::shutDown();
    return 0;
}
