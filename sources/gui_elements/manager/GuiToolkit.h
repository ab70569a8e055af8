// Start-up and shut-down of the GUI toolkit, called by the engine facade:
// the toolkit's singletons (overlay manager, GUI manager, material manager)
// and the element factories, one per type name, registered in table order.
// The material scripts and overlay scripts are read later by the
// application (MaterialManager::initialise, OverlayManager::loadScripts).
#pragma once

namespace gui_elements {

// Also installs the mini-maps' material lookup (render/map/CBaseMiniMap.h).
// False (logged) when the toolkit is up already.
bool startUp();
// Deletes the GUI manager (and every element), the factories, the overlay
// manager and the material manager, in that order, after taking the
// mini-maps' material lookup away. Safe without startUp.
void shutDown();

} // namespace gui_elements
