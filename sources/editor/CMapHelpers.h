// CMapHelpers: the map editor's selection of miscellaneous map objects,
// picked by a click (within 5 units) or a dragged screen rectangle, moved,
// dropped onto the ground and deleted; and the one selection indicator
// model, "Data\Misc\EditorSelection.obj", drawn at every selected object,
// selected house and selected unit.
//
// The selection holds objects of the miscellaneous-object manager, kept
// sorted by address and free of duplicates after every pick; the indicator
// belongs to the scene (made on first use, drawn only here). Main thread
// only.
#pragma once

#include "foundation/math/Vector3.h"

#include <cstdint>
#include <vector>

class CObjFileRenderObject;
class CSceneManager;
class CTacticMapMisc;
class HouseSelector;
class MiscsManager;
struct TLUnitSelection;

class CMapHelpers {
public:
    static constexpr const char* kIndicatorFile = "Data\\Misc\\EditorSelection.obj";
    static constexpr float kPickRadius = 5.0f;
    static constexpr int32_t kIndicatorLayer = 8;

    // Any of them may be null: that part has nothing to select or show.
    CMapHelpers(
        CSceneManager* tacticScene, MiscsManager* miscs, HouseSelector* houses, TLUnitSelection* units);
    virtual ~CMapHelpers();
    CMapHelpers(const CMapHelpers&) = delete;
    CMapHelpers& operator=(const CMapHelpers&) = delete;

    void addToSelection(CTacticMapMisc* misc);
    void clearSelection();
    // The objects within 5 units (horizontally) of the point join the
    // selection, which `replace` empties first; the number picked.
    int32_t selectAtPoint(const Vector3& worldPoint, bool replace);
    // The objects whose screen projection lies strictly inside the
    // rectangle of the two corners (pixels) join the selection; `replace`
    // also clears the player's unit selection. The number picked.
    int32_t selectInRect(const Vector3& corner, const Vector3& otherCorner, bool replace);
    void moveSelection(const Vector3& delta);
    // Moves by the delta; with `snap` onto the landscape's height there.
    void placeSelection(const Vector3& delta, bool snap);
    // Deletes the selected objects through their manager.
    void deleteSelection();
    // The indicator, made on first use; null without a scene.
    CObjFileRenderObject* getSelectionIndicator();
    // Draws the indicator at every selected object, house and unit.
    void drawSelection();

    const std::vector<CTacticMapMisc*>& getSelection() const { return m_selection; }

private:
    void sortSelection();

    CSceneManager* m_scene;
    MiscsManager* m_miscs;
    HouseSelector* m_houses;
    TLUnitSelection* m_units;
    std::vector<CTacticMapMisc*> m_selection;
    CObjFileRenderObject* m_indicator = nullptr;
};
