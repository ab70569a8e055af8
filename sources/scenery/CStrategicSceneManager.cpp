#include "scenery/CStrategicSceneManager.h"

CStrategicSceneManager::CStrategicSceneManager(IDirect3DDevice9* device)
    : CSceneManager(device)
{
}
