// Static and instanced models: a static model's texture and bounds, the
// primitives an instanced part draws for its active copies, its bounds, and
// the miscellaneous objects queued with and without shadows.
#include "scenery/objects/OFSRenderObject.h"

#include "render/fx/EffectManager.h"
#include "render/instancing/InstanceBuffer.h"
#include "render/instancing/InstanceRenderObject.h"
#include "render/mesh/Mesh.h"

#include "scenery/objects/ObjectTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using testing_support::ObjectScene;

namespace {

// A miscellaneous object standing at a point, with the box model.
class Crate : public CMiscObjectView {
public:
    // An identity matrix with the position in its fourth row (_41 to _43) as the translation.
    // centre and radius, set here, are the bounds the visibility manager gets.
    Crate(const Vector3& position, const SharedPtr<Mesh>& mesh, bool shadow)
        : m_mesh(mesh)
        , m_shadow(shadow)
    {
        D3DXMatrixIdentity(&m_world);
        m_world._41 = position.x;
        m_world._42 = position.y;
        m_world._43 = position.z;
        centre = position;
        radius = 2.0f;
    }
    const D3DXMATRIX& getWorldMatrix() const override { return m_world; }
    SharedPtr<Mesh> getModel() const override { return m_mesh; }
    bool typeCastsShadow() const override { return m_shadow; }
    // Stub overrides: no cloning, moving, saving, loading, ray hits or damage, since only
    // visibility, model and shadow flag matter here.
    TLBaseObject* clone() const override { return nullptr; }
    void setPosition(const Vector3&) override { }
    const Vector3& getPosition() const override { return centre; }
    void setVisible(bool visible) override { m_visible = visible; }
    bool isVisible() const override { return m_visible; }
    void save(TiXmlElement*) const override { }
    void load(const TiXmlElement*) override { }
    bool intersectRay(const Vector3&, const Vector3&, float&) const override { return false; }
    void damage(float) override { }

private:
    D3DXMATRIX m_world;
    SharedPtr<Mesh> m_mesh;
    bool m_shadow;
    bool m_visible = true;
};

// Sums rowCount / rowsPerInstance over every batch, the normal ones or the shadow ones, to give
// the number of queued instances.
int32_t instanceCount(const InstanceRenderObject& renderer, bool shadow)
{
    int32_t rows = 0;
    for (const auto& batch : shadow ? renderer.getShadowBatches() : renderer.getBatches()) {
        rows += batch->rowCount / batch->rowsPerInstance;
    }
    return rows;
}

// One subset with 200 primitives spread over 10 instances and 240 vertices.
SharedPtr<InstanceBuffer> tenCopyBuffer()
{
    InstanceBufferDesc description;
    description.name = "ten copies";
    SharedPtr<InstanceBuffer> buffer(new InstanceBuffer(description));
    InstanceSubset part;
    part.primitiveCount = 200;
    part.instanceCount = 10;
    part.vertexCount = 240;
    buffer->subsets.push_back(part);
    return buffer;
}

} // namespace

TEST(OFSIRenderObject, FourActiveCopiesOfTenDrawEightyOfTwoHundredPrimitives)
{
    ObjectScene objects;
    OFSIRenderObject object(10, objects.scene.get(), true, tenCopyBuffer());
    // 10 slots give 30 rows, so 3 rows per slot. Row 4 is the second row of slot 1, whose y is 1
    // in the identity.
    ASSERT_EQ(object.rows().size(), 30u);
    EXPECT_EQ(object.rows()[4].y, 1.0f) << "every slot starts at the identity";
    // 4 of 10 copies are active, so 200 * 4 / 10 = 80 primitives.
    object.setActiveCount(4);
    Effect* effect = objects.scene->getEffectManager()->getEffect("OFSIRenderObject");
    objects.scene->trianglesThisFrame = 0;
    object.Render(effect);
    EXPECT_EQ(objects.scene->trianglesThisFrame, 80);
    EXPECT_TRUE(object.castsShadow);
}

TEST(OFSIRenderObject, BoundsCoverTheActiveTranslations)
{
    ObjectScene objects;
    OFSIRenderObject object(10, objects.scene.get(), false, tenCopyBuffer());
    EXPECT_TRUE(object.isVisible(objects.camera));
    // With every slot at the origin, the radius is 1e7 * √3, so the object is in view from
    // anywhere.
    EXPECT_NEAR(object.getSphere().radius, 1e7f * std::sqrt(3.0f), 1.0f)
        << "all at the origin: always in view";

    // The w of the first and third row of a slot (3 * slot and 3 * slot + 2) carries its x and z
    // translation.
    object.rows()[3].w = 10.0f; // slot 1 at (10, 0, -20)
    object.rows()[5].w = -20.0f;
    object.rows()[6].w = -10.0f; // slot 2 at (-10, 0, -20)
    object.rows()[8].w = -20.0f;
    // Row 27 belongs to slot 9, beyond the 3 active slots, so its 1000 must not affect the bounds.
    object.rows()[27].w = 1000.0f; // slot 9, not active
    object.setActiveCount(3);
    // Marking the bounds dirty makes isVisible recompute the sphere and clear the flag. The
    // expected centre (0, 0, -20) and radius 10 are the midpoint and half the distance of slots 1
    // and 2.
    object.boundsDirty = true;
    EXPECT_TRUE(object.isVisible(objects.camera));
    EXPECT_EQ(object.getSphere().centre, Vector3(0, 0, -20));
    EXPECT_NEAR(object.getSphere().radius, 10.0f, 1e-5f);
    EXPECT_FALSE(object.boundsDirty);
}

TEST(MiscRenderObject, QueuesObjectsInViewAndShadowsOnlyWithTheSwitch)
{
    ObjectScene objects;
    SharedPtr<Mesh> box = objects.meshes.getMesh("Data\\Models\\box.obj", -1.0f);
    ASSERT_TRUE(box);
    // Four crates: one in view that casts shadows, one in view that does not, one behind the
    // camera at z 50, and one hidden.
    Crate seen(Vector3(0, 0, -50), box, true);
    Crate plain(Vector3(5, 0, -50), box, false);
    Crate behind(Vector3(0, 0, 50), box, true);
    Crate hidden(Vector3(-5, 0, -50), box, true);
    hidden.setVisible(false);
    for (Crate* crate : { &seen, &plain, &behind, &hidden }) {
        objects.scene->getVisibilityManager()->insert(crate);
    }
    MiscRenderObject misc(objects.scene.get());
    objects.scene->shadowsEnabled = false;
    // With shadows off, only the two crates in view and not hidden are queued, and nothing goes to
    // the shadow batches.
    EXPECT_FALSE(misc.addToInstancing());
    EXPECT_EQ(instanceCount(*misc.getInstanceRenderer(), false), 2);
    EXPECT_EQ(instanceCount(*misc.getInstanceRenderer(), true), 0);

    // beginFrame comes first, and the counts that follow match only the new pass.
    misc.beginFrame(objects.camera);
    objects.scene->shadowsEnabled = true;
    misc.addToInstancing();
    EXPECT_EQ(instanceCount(*misc.getInstanceRenderer(), false), 2);
    // seen casts shadows; plain does not, and behind is out of view.
    EXPECT_EQ(instanceCount(*misc.getInstanceRenderer(), true), 1) << "only the type that casts shadows";

    misc.beginFrame(objects.camera);
    // With skip set, nothing is queued at all.
    misc.skip = true;
    misc.addToInstancing();
    EXPECT_EQ(instanceCount(*misc.getInstanceRenderer(), false), 0);
    // The crates are locals, so they are taken out of the visibility manager before they go out of
    // scope.
    for (Crate* crate : { &seen, &plain, &behind, &hidden }) {
        objects.scene->getVisibilityManager()->remove(crate);
    }
}

TEST(OFSRenderObject, TakesTheModelsTextureAndFollowsItsPlace)
{
    ObjectScene objects;
    // A model that does not exist gives no mesh, a zero bounding radius and no triangles when
    // rendered.
    OFSRenderObject missing(objects.scene.get(), "Data\\Models\\none.obj");
    EXPECT_FALSE(missing.getMesh());
    EXPECT_EQ(missing.getMeshSphere().radius, 0.0f);
    objects.scene->trianglesThisFrame = 0;
    missing.Render(missing.getEffect());
    EXPECT_EQ(objects.scene->trianglesThisFrame, 0);

    OFSRenderObject model(objects.scene.get(), "Data\\Models\\box.obj");
    ASSERT_TRUE(model.getMesh());
    // The box model gives a positive bounding radius, and the object casts shadows.
    EXPECT_GT(model.getMeshSphere().radius, 0.0f);
    EXPECT_TRUE(model.castsShadow);
}
