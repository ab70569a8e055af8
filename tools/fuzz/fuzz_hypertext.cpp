// libFuzzer target for the hypertext loader: every input is read as a
// hypertext document into a panel with a scroll bar, laid out, scrolled to
// its end, hovered and cleared, with the game's fonts drawn into glyph pages
// on a device of the null back end.
#include "FuzzEngine.h"
#include "FuzzReach.h"

#include "gui_elements/events/GuiEvent.h"
#include "gui_elements/fonts/FontManager.h"
#include "gui_elements/hypertext/HyperTextGuiElement.h"
#include "gui_elements/manager/GuiManager.h"
#include "gui_elements/manager/GuiToolkit.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"
#include "gui_elements/widgets/ScrollBarGuiElement.h"

#include <cstdint>
#include <string_view>

// fontconfig keeps its configuration until the process ends.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

constexpr std::string_view kFonts = "Verdana10\n{\nname Verdana\nsize 10\n}\n"
                                    "Verdana10Bold\n{\nname Verdana\nsize 10\nweight 700\n}\n";
// A pixel-sized scroll bar template named "Bar" whose thumb is the "Thumb" panel template; the
// panel asks for it by that name before loading.
constexpr std::string_view kTemplates
    = "template container Panel(Thumb)\n{\nmetrics_mode pixels\nwidth 16\n"
      "height 16\n}\ntemplate container ScrollBar(Bar)\n{\nmetrics_mode pixels\n"
      "width 16\nheight 50\nscroll_bit Thumb\n}\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzEngine::get();
    // Each input starts the toolkit afresh and the shutDown at the end takes it down again, so no
    // overlay or element outlives its input.
    gui_elements::startUp();
    gui_elements::FontManager::getInstance()->parseScript(kFonts, "fuzz.font");
    gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    overlays->setViewportSize(800, 600);
    // The templates must be parsed before setScrollBarTemplate("Bar") below can find the bar.
    overlays->parseScript(kTemplates.data(), kTemplates.size(), "fuzz.overlay");
    gui_elements::Overlay* overlay = overlays->create("Fuzz");
    overlay->updateZOrderIndex();
    overlay->show();
    auto* panel = static_cast<gui_elements::HyperTextGuiElement*>(
        gui_elements::GuiManager::getInstance()->createAndRegisterElement(
            "Text", "HyperTextPanel", gui_elements::ElementMap::Instances));
    panel->setMetricsMode(gui_elements::GMM_PIXELS);
    panel->setDimensions(300, 120);
    overlay->add2D(panel);
    panel->setScrollBarTemplate("Bar");
    // Odd sizes scroll to the end when laid out and even sizes do not, so both layout paths get
    // inputs: a 7-byte input scrolls and an 8-byte one stays at the top.
    panel->scrollToEndOnLayout = size % 2 == 1;
    if (panel->loadXml(reinterpret_cast<const char*>(data), size, "fuzz.xml")) {
        fuzz::reached();
        panel->updateLayout(true);
        overlays->_queueOverlaysForRendering(800, 600);
        // Only the first widget that has an element is hovered; the same event is reused with its
        // id switched from entered to exited.
        for (const auto& widget : panel->getWidgets()) {
            if (widget->element == nullptr) {
                continue;
            }
            gui_elements::MouseEvent enter;
            enter.id = gui_elements::ME_ENTERED;
            enter.source = widget->element->asPositionTarget();
            panel->mouseEntered(&enter);
            enter.id = gui_elements::ME_EXITED;
            panel->mouseExited(&enter);
            break;
        }
        if (gui_elements::ScrollBarGuiElement* bar = panel->getScrollBar()) {
            // Asking for the bar's whole range to be visible scrolls the document to its end.
            bar->ensureVisible(bar->getRange());
        }
        // Laying out again after clearing runs the layout on an empty panel that still has its
        // scroll bar.
        panel->clear();
        panel->updateLayout(true);
    }
    gui_elements::shutDown();
    return 0;
}
