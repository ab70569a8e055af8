// libFuzzer target for the ".overlay" script parser: every input is written
// to a file of a mounted folder and read as an overlay script (so that it
// may include itself), then every overlay it made is shown, laid out and
// queued for drawing, and the toolkit is taken down again.
#include "FuzzReach.h"
#include "foundation/vfs/VFSManager.h"
#include "gui_elements/manager/GuiToolkit.h"
#include "gui_elements/overlays/Overlay.h"
#include "gui_elements/overlays/OverlayManager.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const std::string& scratchFolder()
{
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelmo-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        return pattern;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream out(scratchFolder() + "/fuzz.overlay", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    VFS::VFSManager vfs;
    vfs.mount(scratchFolder(), "filesystem");
    gui_elements::startUp();
    gui_elements::OverlayManager* overlays = gui_elements::OverlayManager::getInstance();
    overlays->setViewportSize(1024, 768);
    overlays->loadScripts(".overlay");
    for (const auto& [zOrder, name] : overlays->getZOrderIndex()) {
        if (gui_elements::Overlay* overlay = overlays->getOverlay(name)) {
            fuzz::reached();
            overlay->show();
        }
    }
    overlays->_queueOverlaysForRendering(800, 600);
    overlays->getElementAt(0.5f, 0.5f, false, true);
    gui_elements::shutDown();
    return 0;
}
