// Start-up and shut-down of the GUI toolkit, called by the engine facade:
// the toolkit's singletons (hotkeys, overlay, GUI, font and material
// managers) and the element factories, one per type name, registered in
// table order. The scripts are read later by the application
// (FontManager::loadScripts, MaterialManager::initialise,
// OverlayManager::loadScripts).
#pragma once

namespace gui_elements {

// Also installs the mini-maps' material lookup (render/map/CBaseMiniMap.h).
// False (logged) when the toolkit is up already.
bool startUp();
// Deletes the GUI manager (and every element), the factories, the overlay,
// font, material and hotkeys managers, in that order, after taking the
// mini-maps' material lookup away. Safe without startUp.
void shutDown();

} // namespace gui_elements
