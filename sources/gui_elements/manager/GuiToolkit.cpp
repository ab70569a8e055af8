/*
 * Starts and stops the GUI toolkit. startUp builds the hotkeys, overlay, GUI, font and material
 * managers, makes one factory per row of kFactoryTable, registers each with the GUI manager, then
 * installs the mini-maps' material lookup. A single heap-held Toolkit owns the managers and the
 * factories; the GUI manager only borrows the factories. shutDown clears the lookup, then resets
 * in an order that keeps the factories alive until every element is deleted.
 */
#include "gui_elements/manager/GuiToolkit.h"

#include "foundation/log/Log.h"
#include "gui_elements/containers/PanelGuiElement.h"
#include "gui_elements/fonts/FontManager.h"
#include "gui_elements/hotkeys/HotkeysManager.h"
#include "gui_elements/hypertext/HyperTextGuiElement.h"
#include "gui_elements/manager/GuiElementFactory.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/materials/MaterialManager.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "gui_elements/text/TextAreaGuiElement.h"
#include "gui_elements/widgets/BorderPanelGuiElement.h"
#include "gui_elements/widgets/ButtonGuiElement.h"
#include "gui_elements/widgets/CCheckBoxGuiElement.h"
#include "gui_elements/widgets/CComboBoxGuiElement.h"
#include "gui_elements/widgets/CFlyEngine.h"
#include "gui_elements/widgets/CListBoxGuiElement.h"
#include "gui_elements/widgets/CMultiStringGuiElement.h"
#include "gui_elements/widgets/CPictTextGuiElement.h"
#include "gui_elements/widgets/CTooltipGuiElement.h"
#include "gui_elements/widgets/ProgressBarGuiElement.h"
#include "gui_elements/widgets/ScrollBarGuiElement.h"
#include "gui_elements/widgets/TextBoxGuiElement.h"
#include "render/map/CBaseMiniMap.h"

#include <memory>
#include <vector>

namespace gui_elements {

namespace {

using PanelGuiElementFactory = ElementFactory<PanelGuiElement>;
using ButtonGuiElementFactory = ElementFactory<ButtonGuiElement>;
using BorderPanelGuiElementFactory = ElementFactory<BorderPanelGuiElement>;
using TextAreaGuiElementFactory = ElementFactory<TextAreaGuiElement>;
using ScrollBarGuiElementFactory = ElementFactory<ScrollBarGuiElement>;
using CTooltipGuiElementFactory = ElementFactory<CTooltipGuiElement>;
using HyperTextGuiElementFactory = ElementFactory<HyperTextGuiElement>;
using ProgressBarGuiElementFactory = ElementFactory<ProgressBarGuiElement>;
using FlyBorderPanelGuiElementFactory = ElementFactory<CFlyBorderPanelGuiElement>;
using FlyPanelGuiElementFactory = ElementFactory<CFlyPanelGuiElement>;

// The element factories in registration order; each widget family adds its
// row here ("Button", "BorderPanel", "TextArea", ...).
using FactoryMaker = std::unique_ptr<GuiElementFactory> (*)();
// Each row is a captureless lambda stored as a plain function pointer; since registerFactory
// replaces by type name, a later row whose element has the same TypeName would take over the
// earlier row's name.
const FactoryMaker kFactoryTable[] = {
    [] { return std::unique_ptr<GuiElementFactory>(std::make_unique<PanelGuiElementFactory>()); },
    [] { return std::unique_ptr<GuiElementFactory>(std::make_unique<ButtonGuiElementFactory>()); },
    [] { return std::unique_ptr<GuiElementFactory>(std::make_unique<BorderPanelGuiElementFactory>()); },
    [] { return std::unique_ptr<GuiElementFactory>(std::make_unique<TextAreaGuiElementFactory>()); },
    [] { return std::unique_ptr<GuiElementFactory>(std::make_unique<ScrollBarGuiElementFactory>()); },
    [] { return std::unique_ptr<GuiElementFactory>(std::make_unique<CTooltipGuiElementFactory>()); },
    [] { return std::unique_ptr<GuiElementFactory>(std::make_unique<HyperTextGuiElementFactory>()); },
    [] {
        return std::unique_ptr<GuiElementFactory>(std::make_unique<ElementFactory<CPictTextGuiElement>>());
    },
    [] {
        return std::unique_ptr<GuiElementFactory>(std::make_unique<ElementFactory<CCheckBoxGuiElement>>());
    },
    [] { return std::unique_ptr<GuiElementFactory>(std::make_unique<ElementFactory<CListBoxGuiElement>>()); },
    [] { return std::unique_ptr<GuiElementFactory>(std::make_unique<CComboBoxGuiElement::Factory>()); },
    [] { return std::unique_ptr<GuiElementFactory>(std::make_unique<ElementFactory<TextBoxGuiElement>>()); },
    [] {
        return std::unique_ptr<GuiElementFactory>(std::make_unique<ElementFactory<CMultiStringGuiElement>>());
    },
    [] { return std::unique_ptr<GuiElementFactory>(std::make_unique<ProgressBarGuiElementFactory>()); },
    [] { return std::unique_ptr<GuiElementFactory>(std::make_unique<FlyBorderPanelGuiElementFactory>()); },
    [] { return std::unique_ptr<GuiElementFactory>(std::make_unique<FlyPanelGuiElementFactory>()); },
};

// Owns the managers and the factories; GuiManager keeps raw pointers to the factories, so this
// vector must outlive every element deleted through them.
struct Toolkit {
    std::unique_ptr<HotkeysManager> hotkeys;
    std::unique_ptr<OverlayManager> overlays;
    std::unique_ptr<GuiManager> elements;
    std::unique_ptr<FontManager> fonts;
    std::unique_ptr<MaterialManager> materials;
    std::vector<std::unique_ptr<GuiElementFactory>> factories;
};

// Never destroyed at exit: its managers' destructors reach the texture
// container and the resource look-ups, whose thread-local buffers and
// statics are gone by then. shutDown empties it in order; what a program
// leaves in it at exit stays reachable from here.
Toolkit& toolkit()
{
    // Built on the first call; later calls reuse the same object through the const pointer.
    static Toolkit* const instance = new Toolkit();
    return *instance;
}

// What the mini-maps take of a material: the first texture layer of the
// first pass of its first technique, its first texture and its frame.
bool miniMapMaterial(const std::string& name, GuiMaterialTexture& texture)
{
    // False when the material manager is gone, the name is unknown, or the material has no
    // technique.
    MaterialManager* materials = toolkit().materials.get();
    const Material* material = materials != nullptr ? materials->getMaterial(name) : nullptr;
    if (material == nullptr || material->getTechniques().empty()) {
        return false;
    }
    // Takes the first technique in the list, supported or not; a missing pass or texture unit also
    // gives false.
    const auto& passes = material->getTechniques().front()->getPasses();
    const TextureUnit* unit = passes.empty() ? nullptr : passes.front()->getFirstTextureUnit();
    if (unit == nullptr) {
        return false;
    }
    // With an empty frame list this is the empty string from getFrameName.
    texture.textureName = unit->getFrameName(0);
    // The rect is 0,0 to 1,1 unless the unit was given another, so an untouched unit maps the
    // whole texture.
    const TextureRect& frame = unit->getTextureRect();
    texture.u0 = frame.left;
    texture.v0 = frame.top;
    texture.u1 = frame.right;
    texture.v1 = frame.bottom;
    return true;
}

} // namespace

bool startUp()
{
    Toolkit& t = toolkit();
    // The GUI manager stands for the whole toolkit here; after shutDown it is null again, so
    // startUp can run a second time.
    if (t.elements != nullptr) {
        logWarning("GUI: the toolkit is started already");
        return false;
    }
    t.hotkeys = std::make_unique<HotkeysManager>();
    t.overlays = std::make_unique<OverlayManager>();
    t.elements = std::make_unique<GuiManager>();
    t.fonts = std::make_unique<FontManager>();
    t.materials = std::make_unique<MaterialManager>();
    // Each factory is stored in the owning vector before its raw pointer goes to registerFactory,
    // so the registered pointer stays valid until shutDown clears the vector.
    for (FactoryMaker make : kFactoryTable) {
        t.factories.push_back(make());
        t.elements->registerFactory(t.factories.back().get());
    }
    setGuiMaterialLookup(miniMapMaterial);
    return true;
}

void shutDown()
{
    Toolkit& t = toolkit();
    // The lookup goes first, so no mini-map lookup reaches the material manager after this point.
    setGuiMaterialLookup(nullptr);
    // The GUI manager goes before the factories: its destructor deletes every registered element,
    // and deleteThroughFactory may hand each one to a factory that must still exist.
    t.elements.reset();
    t.factories.clear();
    t.overlays.reset();
    t.fonts.reset();
    // Resetting an empty pointer does nothing, so shutDown without startUp only clears the lookup.
    t.materials.reset();
    t.hotkeys.reset();
}

} // namespace gui_elements
