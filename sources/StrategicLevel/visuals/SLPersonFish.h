// SLPersonFish: a person's animated figure on the strategic map (render
// layer 7) with its nation's flag model (layer 5), placed like every
// moving figure. Its meshes and animations come from the game parameters'
// "StrategicPersonGraph": per figure type the values "Type", "Prefix",
// "MeshFNames" and "AnimSuffixes" (lists separated by ", "); an animation
// file prefix + suffix + ".anim" whose name ends in "_<type>" plays as the
// animation of unit state "STAND" and that type. Entries that lack a
// prefix, meshes or suffixes are skipped with a log line. Main thread only.
#pragma once

#include "StrategicLevel/visuals/SLFishManager.h"
#include "foundation/attr/Attribute.h"

#include <memory>
#include <string>

class CObjFileRenderObject;
class MovableNode;
class SkinnedContainerRO;
class SLPerson;

class SLPersonFish : public SLMovableFish {
public:
    static constexpr const char* kDefaultFishType = "RuGeneral";
    static constexpr const char* kPinModel = "PersonRealPos.obj";
    static constexpr const char* kFigureEffect = "SkinnedRenderObject2";

    // Radius "ai_slPersonFishBradius"; the figure's objects go to `scene`
    // (the application's strategic scene when null) once attached.
    explicit SLPersonFish(CSceneManager* scene = nullptr);
    ~SLPersonFish() override;

    // Only while nothing is attached: the figure of `fishType` (empty:
    // "RuGeneral") from `graph` (the "StrategicPersonGraph" node), the pin,
    // the link and, for a person with a player, its nation's flag.
    void attach(SLPerson* person, const std::string& fishType, const Attr::AttributeHandle& graph);
    // The application's game parameters' graph and the nation's flag.
    void attach(SLPerson* person, const std::string& fishType);
    void setFlagModel(const std::string& file);
    // "PersonChip" of the nation under "Nations" + ".obj"; empty when none.
    static std::string flagModelOf(const Attr::AttributeHandle& gameParams, const std::string& nation);

    void setVisible(bool on) override;
    bool getMoveDirection(Vector3& out) override;
    void setDisplayPos(const Vector3& point) override;
    void setAnimation(const std::string& state, const std::string& animation, int a = 0, int b = 1) override;
    void setHeading(float angle) override;
    // The figure is drawn with the named effect from now on (selection,
    // the timed cast and level-up looks); the name alone without a figure.
    void setRenderGroup(const std::string& name) override;

    SLPerson* getPerson() const { return person; }
    SkinnedContainerRO* getContainer() const;
    CObjFileRenderObject* getFlagModel() const { return flagModel; }
    MovableNode* getNode() const { return node.get(); }
    // Animation files added to the figure, in order.
    const std::vector<std::string>& getAnimationFiles() const { return m_animationFiles; }

private:
    void buildFigure(const std::string& fishType, const Attr::AttributeHandle& graph);
    void dropFlag();

    CSceneManager* m_scene;
    SLPerson* person = nullptr;
    CObjFileRenderObject* flagModel = nullptr;
    std::unique_ptr<MovableNode> node;
    std::vector<std::string> m_animationFiles;
};
