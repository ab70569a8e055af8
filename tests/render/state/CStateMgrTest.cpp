/*
 * Checks CStateMgr, a cache of Direct3D 9 render, texture stage, sampler and transform states,
 * over a null device that counts its calls. A state is sent only when it differs from the value
 * the cache holds or reads back from the device. resetCache sends the default tables and marks the
 * defaults applied. Sending any other state clears that mark, so the next applyDefaults sends the
 * table again. After detach nothing reaches the device, and an instance made with new serves as an
 * ID3DXEffectStateManager whose setters go straight through.
 */
#include "render/state/CStateMgr.h"

#include "platform/d3d9/D3D9Backend.h"

#include "support/RenderTestSupport.h"

#include <gtest/gtest.h>

using d3d9::Call;

namespace {

class CStateMgrTest : public ::testing::Test, protected testing_support::NullRenderDevice {
protected:
    CStateMgrTest()
        : NullRenderDevice(320, 200, D3DFMT_UNKNOWN)
    {
    }
    void SetUp() override
    {
        ASSERT_NE(device, nullptr);
        control = d3d9::control(device);
        CStateMgr::detach(); // a fresh cache: the device holds nothing of ours yet
    }
    // Detaching after each test as well keeps the cache, which all instances share, from carrying
    // over into the next test.
    void TearDown() override { CStateMgr::detach(); }
    // Counts every state and transform set call the device has seen since the last
    // resetCallCounts.
    uint64_t sent()
    {
        return control->callCount(Call::SetRenderState) + control->callCount(Call::SetTextureStageState)
            + control->callCount(Call::SetSamplerState) + control->callCount(Call::SetTransform);
    }
    d3d9::DeviceControl* control = nullptr;
};

} // namespace

TEST_F(CStateMgrTest, ResetSendsOnlyTheSetDefaultsOnce)
{
    CStateMgr::resetCache(device);
    // The 33 render state calls match the 33 entries of the default table that are not kUnset,
    // which are counted below.
    EXPECT_EQ(control->callCount(Call::SetRenderState), 33u);
    EXPECT_EQ(control->callCount(Call::SetTextureStageState), 30u);
    EXPECT_TRUE(CStateMgr::defaultsApplied());
    DWORD value = 0;
    device->GetRenderState(D3DRS_ALPHAREF, &value);
    EXPECT_EQ(value, 33u);
    device->GetRenderState(D3DRS_LIGHTING, &value);
    EXPECT_EQ(value, 0u);
    device->GetSamplerState(2, D3DSAMP_MIPMAPLODBIAS, &value);
    EXPECT_EQ(value, 0xBF800000u);
    device->GetTextureStageState(1, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_DISABLE));
    device->GetTextureStageState(2, D3DTSS_TEXCOORDINDEX, &value);
    EXPECT_EQ(value, 2u);
    // Entries outside the table stay unset and are never sent.
    const std::vector<DWORD>& defaults = CStateMgr::defaultRenderStates();
    EXPECT_EQ(defaults.size(), 256u);
    EXPECT_EQ(defaults[D3DRS_FILLMODE], CStateMgr::kUnset);
    EXPECT_EQ(
        std::count_if(defaults.begin(), defaults.end(), [](DWORD v) { return v != CStateMgr::kUnset; }), 33);

    // The cache now equals the defaults, so a second reset has nothing to send.
    control->resetCallCounts();
    CStateMgr::resetCache(device);
    EXPECT_EQ(sent(), 0u);
}

TEST_F(CStateMgrTest, ApplyingOwnStatesMakesTheNextDefaultsGoOut)
{
    CStateMgr::resetCache(device);
    std::vector<DWORD> states(256, CStateMgr::kUnset);
    states[D3DRS_CULLMODE] = D3DCULL_NONE;
    control->resetCallCounts();
    // Only the one set entry differs from the cache, so one call goes out and the defaults are
    // marked as no longer applied.
    CStateMgr::applyRenderStates(states);
    EXPECT_EQ(control->callCount(Call::SetRenderState), 1u);
    EXPECT_FALSE(CStateMgr::defaultsApplied());
    CStateMgr::applyDefaults();
    // The first call sends the 33 defaults in full; the second finds the mark set again and sends
    // nothing.
    CStateMgr::applyDefaults();
    EXPECT_EQ(control->callCount(Call::SetRenderState), 1u + 33u);
}

TEST_F(CStateMgrTest, SamplerStatesEqualToTheDeviceAreNotSent)
{
    CStateMgr::resetCache(device);
    control->resetCallCounts();
    CStateMgr::applySamplerStates(CStateMgr::defaultSamplerStates());
    // Sampler states are compared with values read back from the device, which is why there are
    // gets but no sets.
    EXPECT_EQ(control->callCount(Call::SetSamplerState), 0u);
    EXPECT_GT(control->callCount(Call::GetSamplerState), 0u);
    CStateMgr::setSamplerState(D3DSAMP_MAGFILTER, 0, D3DTEXF_LINEAR);
    CStateMgr::setSamplerState(D3DSAMP_MAGFILTER, 0, D3DTEXF_LINEAR);
    EXPECT_EQ(control->callCount(Call::SetSamplerState), 1u);
}

TEST_F(CStateMgrTest, WorldTransformIsSentOnlyWhenItChanges)
{
    CStateMgr::resetCache(device);
    control->resetCallCounts();
    D3DMATRIX m {};
    m._11 = m._22 = m._33 = m._44 = 2.0f;
    CStateMgr::setWorldTransform(m);
    CStateMgr::setWorldTransform(m);
    EXPECT_EQ(control->callCount(Call::SetTransform), 1u);
    CStateMgr::setWorldIdentity();
    CStateMgr::setWorldIdentity();
    EXPECT_EQ(control->callCount(Call::SetTransform), 2u);
    D3DMATRIX identity {};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    CStateMgr::setWorldTransform(identity); // same bytes: nothing
    EXPECT_EQ(control->callCount(Call::SetTransform), 2u);
    // From here: m with a translation is sent (3), the identity bytes now differ from it (4), and
    // the identity call sends once more (5).
    m._41 = 5.0f;
    CStateMgr::setWorldTransform(m);
    CStateMgr::setWorldTransform(identity);
    CStateMgr::setWorldIdentity(); // the flag went false with the matrix: sent again
    EXPECT_EQ(control->callCount(Call::SetTransform), 5u);
}

TEST_F(CStateMgrTest, NothingIsSentWhileDetached)
{
    CStateMgr::resetCache(device);
    CStateMgr::detach();
    control->resetCallCounts();
    CStateMgr::applyRenderStates(CStateMgr::defaultRenderStates());
    CStateMgr::setSamplerState(D3DSAMP_MAGFILTER, 0, D3DTEXF_LINEAR);
    // While detached, not even sampler read-backs reach the device.
    EXPECT_EQ(sent() + control->callCount(Call::GetSamplerState), 0u);
    // A restore after the detach sends the defaults again: the reset lost them.
    CStateMgr::resetCache(device);
    EXPECT_EQ(control->callCount(Call::SetRenderState), 33u);
}

TEST_F(CStateMgrTest, QueryInterfaceKnowsTwoInterfaces)
{
    // Made with new because Release manages its life. It starts with one reference and each
    // successful QueryInterface adds one, so the releases below count 2, 1 and 0.
    auto* manager = new CStateMgr(device, nullptr);
    const IID other = { 1, 2, 3, { 4, 5, 6, 7, 8, 9, 10, 11 } };
    for (const IID* iid : { &IID_IUnknown, &IID_ID3DXEffectStateManager }) {
        void* result = nullptr;
        EXPECT_EQ(manager->QueryInterface(*iid, &result), S_OK);
        EXPECT_EQ(result, static_cast<ID3DXEffectStateManager*>(manager));
    }
    void* result = reinterpret_cast<void*>(1);
    EXPECT_EQ(manager->QueryInterface(other, &result), E_NOINTERFACE);
    // An unknown interface clears the out pointer as well as failing.
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(manager->Release(), 2u);
    EXPECT_EQ(manager->Release(), 1u);
    // The setters pass straight through, redundant or not.
    manager->SetRenderState(D3DRS_ZENABLE, 1);
    manager->SetRenderState(D3DRS_ZENABLE, 1);
    // The counts were not reset since SetUp, so both calls came from these setters and the
    // constructor sent no render state.
    EXPECT_EQ(control->callCount(Call::SetRenderState), 2u);
    EXPECT_EQ(manager->Release(), 0u);
}
