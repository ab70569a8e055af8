/*
 * Keeps the editor's list of selected map objects and draws one shared marker model over them.
 * Picks go through the object manager, which appends into the list; each pick then sorts the list
 * by address and drops duplicates. Moving and placing edit every selected object in place, and
 * deleting hands each object back to the manager before the list is emptied. Drawing builds the
 * marker on first use, then renders it once per selected object, house and unit, using that
 * target's position and angles.
 */
#include "editor/CMapHelpers.h"

#include "StrategicLevel/map/QuaternionEuler.h"
#include "render/RenderMath.h"
#include "render/camera/CGameCamera.h"
#include "render/device/CD3DDevice.h"
#include "render/objects/CObjFileRenderObject.h"
#include "render/scene/CSceneManager.h"
#include "render/terrain/TerrainGrid.h"
#include "tactical/battlefield/CHouse.h"
#include "tactical/battlefield/CTacticMapMisc.h"
#include "tactical/units/TLBaseUnit.h"

#include <algorithm>

CMapHelpers::CMapHelpers(
    CSceneManager* tacticScene, MiscsManager* miscs, HouseSelector* houses, TLUnitSelection* units)
    : m_scene(tacticScene)
    , m_miscs(miscs)
    , m_houses(houses)
    , m_units(units)
{
}

CMapHelpers::~CMapHelpers() = default;

void CMapHelpers::addToSelection(CTacticMapMisc* misc)
{
    // The linear search keeps duplicates out, but this path does not sort, so the address order
    // holds only until the next pick.
    if (std::find(m_selection.begin(), m_selection.end(), misc) == m_selection.end()) {
        m_selection.push_back(misc);
    }
}

void CMapHelpers::clearSelection()
{
    m_selection.clear();
}

void CMapHelpers::sortSelection()
{
    // Sorting by address puts equal pointers next to each other, so unique can drop the repeats
    // that a pick appended after entries already held.
    std::sort(m_selection.begin(), m_selection.end());
    m_selection.erase(std::unique(m_selection.begin(), m_selection.end()), m_selection.end());
}

int32_t CMapHelpers::selectAtPoint(const Vector3& worldPoint, bool replace)
{
    if (replace) {
        m_selection.clear();
    }
    const int32_t found
        = m_miscs != nullptr ? m_miscs->pickInRadius(worldPoint, kPickRadius, &m_selection) : 0;
    sortSelection();
    return found;
}

int32_t CMapHelpers::selectInRect(const Vector3& corner, const Vector3& otherCorner, bool replace)
{
    if (replace) {
        if (m_units != nullptr) {
            m_units->clear();
        }
        m_selection.clear();
    }
    // The rectangle is normalized whichever corner came first; for example, corners (300,50) and
    // (100,200) give a minimum of (100,50) and a maximum of (300,200), with z unused.
    const Vector3 minimum(std::min(corner.x, otherCorner.x), std::min(corner.y, otherCorner.y), 0.0f);
    const Vector3 maximum(std::max(corner.x, otherCorner.x), std::max(corner.y, otherCorner.y), 0.0f);
    int32_t found = 0;
    const CGameCamera* camera = m_scene != nullptr ? m_scene->getCamera() : nullptr;
    if (m_miscs != nullptr && camera != nullptr) {
        // The viewport's width and height go to the manager along with the camera for the
        // rectangle test.
        D3DVIEWPORT9 viewport {};
        getViewport(viewport);
        found = m_miscs->pickInRect(*camera, static_cast<float>(viewport.Width),
            static_cast<float>(viewport.Height), minimum, maximum, &m_selection);
    }
    sortSelection();
    return found;
}

void CMapHelpers::moveSelection(const Vector3& delta)
{
    for (CTacticMapMisc* misc : m_selection) {
        misc->position = misc->position + delta;
        misc->updateTransform();
    }
}

void CMapHelpers::placeSelection(const Vector3& delta, bool snap)
{
    const TerrainGrid* grid = terrainGrid();
    for (CTacticMapMisc* misc : m_selection) {
        Vector3 target = misc->getPosition() + delta;
        if (snap) {
            // Snapping replaces only the height, taking the terrain's height at the target's x and
            // z; without a terrain grid the object is set to height 0.
            target.y = grid != nullptr ? grid->heightAt(target.x, target.z) : 0.0f;
        }
        misc->setPosition(target);
    }
}

void CMapHelpers::deleteSelection()
{
    if (m_miscs != nullptr) {
        for (CTacticMapMisc* misc : m_selection) {
            m_miscs->remove(misc);
        }
    }
    // The list is emptied even when there is no manager, so it never keeps pointers to objects
    // that were handed for removal.
    m_selection.clear();
}

CObjFileRenderObject* CMapHelpers::getSelectionIndicator()
{
    if (m_scene == nullptr) {
        return nullptr;
    }
    if (m_indicator == nullptr) {
        m_indicator = new CObjFileRenderObject(m_scene, kIndicatorFile, "", "", 0, -1.0f);
        m_indicator->setEffect("ObjFileRenderObject");
        m_indicator->setRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        // After it is added to layer 8 its draw flag is turned off; it is rendered only through
        // the explicit Render_cam calls in drawSelection.
        m_scene->addRenderable(kIndicatorLayer, m_indicator);
        m_indicator->setDrawFlag(false);
        m_indicator->setRenderState(D3DRS_ZWRITEENABLE, TRUE);
    }
    return m_indicator;
}

void CMapHelpers::drawSelection()
{
    const bool houses = m_houses != nullptr && !m_houses->selected.empty();
    const bool units = m_units != nullptr && !m_units->units.empty();
    // With nothing to mark, or no scene to draw in, drawing stops before the marker is built.
    if ((m_selection.empty() && !houses && !units) || m_scene == nullptr) {
        return;
    }
    CObjFileRenderObject* indicator = getSelectionIndicator();
    CGameCamera* camera = m_scene->getCamera();
    if (indicator == nullptr) {
        return;
    }
    for (CTacticMapMisc* misc : m_selection) {
        indicator->setPosition(misc->position + Vector3(0.0f, misc->heightOffset, 0.0f));
        indicator->setEulerAngles(misc->eulerAngles);
        // Objects get scale 1 and houses scale 2, set for each target because the one marker is
        // reused for all of them.
        indicator->setUniformScale(1.0f);
        indicator->Render_cam(camera);
    }
    if (houses) {
        for (const CHouse* house : m_houses->selected) {
            indicator->setPosition(house->position);
            indicator->setEulerAngles(house->eulerAngles);
            indicator->setUniformScale(2.0f);
            indicator->Render_cam(camera);
        }
    }
    if (units) {
        for (const TLBaseUnit* unit : m_units->units) {
            indicator->setPosition(unit->position);
            // The unit's matrix keeps its translation in the last column.
            const D3DXMATRIX columns = toD3DMatrix(unit->worldMatrix);
            D3DXMATRIX world {};
            // Transposing moves that translation into the last row, the layout that
            // D3DXMatrixDecompose reads.
            D3DXMatrixTranspose(&world, &columns);
            D3DXVECTOR3 scale {};
            D3DXVECTOR3 translation {};
            D3DXQUATERNION rotation {};
            D3DXMatrixDecompose(&scale, &rotation, &translation, &world);
            // Only the rotation is used: it becomes Euler angles, and the y angle's sign is
            // flipped before the marker takes them.
            Vector3 angles = quaternionToEuler(rotation.x, rotation.y, rotation.z, rotation.w);
            angles.y = -angles.y;
            indicator->setEulerAngles(angles);
            indicator->Render_cam(camera);
        }
    }
}
