// A scene for particle tests: a game folder, the null device, the script
// manager with the particle script classes, and a scene whose camera looks
// at the origin from +z. Definitions are written into the game folder.
#pragma once

#include "foundation/script/CScriptClasses.h"
#include "foundation/script/ScriptManager.h"
#include "render/camera/CGameCamera.h"
#include "render/scene/CSceneManager.h"
#include "scenery/particles/ParticleManager.h"
#include "support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace testing_support {

class ParticleSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scripts = std::make_unique<ScriptMgr::ScriptManager>();
        classes = std::make_unique<CScriptClasses>();
        scene = std::make_unique<CSceneManager>(device.device());
        CGameCamera* camera = scene->createCamera("particles");
        camera->setAspect(1.0f);
        camera->setNearFar(1.0f, 500.0f);
        camera->setLookAt(Vector3(0, 0, 50), Vector3(0, 0, 0), Vector3(0, 1, 0));
    }
    void TearDown() override
    {
        scene.reset();
        classes.reset();
        scripts.reset();
    }

    Scene::ParticleManager* particles() const
    {
        return dynamic_cast<Scene::ParticleManager*>(scene->getParticleManager());
    }
    void define(const std::string& name, const std::string& text) const { folder.write(name + ".lua", text); }
    // A definition of one layer at rest that makes `perStep` particles
    // every step (at most `quota`) living `life` seconds, drawn at `order`.
    void defineBurst(const std::string& name, int perStep, int quota, float life, int order) const
    {
        define(name,
            "function ps_init(ps)\n"
            "  local s = ps:createSubSystem()\n"
            "  local e = s:createEmitter('simple')\n"
            "  e:setEmissionRateInSecond(false)\n"
            "  e:setEmissionRate("
                + std::to_string(perStep) + ", " + std::to_string(perStep)
                + ")\n"
                  "  e:setVelo(0, 0)\n"
                  "  e:setParticleSize(1, 1)\n"
                  "  e:setTimeToLive("
                + std::to_string(life) + ", " + std::to_string(life)
                + ")\n"
                  "  s:setQuota("
                + std::to_string(quota)
                + ")\n"
                  "  ps:setDeque("
                + std::to_string(order) + ")\nend\n");
    }

    GameFolder folder;
    SceneDevice device;
    std::unique_ptr<ScriptMgr::ScriptManager> scripts;
    std::unique_ptr<CScriptClasses> classes;
    std::unique_ptr<CSceneManager> scene;
};

} // namespace testing_support
