#include "app/CInterfaceAll.h"

#include "app/messages/TMessage.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/vfs/VFSManager.h"
#include "render/device/CD3DDevice.h"
#include "render/device/CMyD3DApplication.h"
#include "render/texture/CTexture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using testing_support::readFileBytes;
using testing_support::ScopedCurrentDirectory;
using testing_support::TempDir;
using testing_support::writeFileBytes;

namespace {

const char* const kMountList = R"(<?xml version="1.0" ?>
<root><object name="Resources"><object name="VFS">
  <object name="01"><string name="Type" value="filesystem" /><string name="Path" value="Settings" /></object>
  <object name="02"><string name="Path" value="Ignored" /></object>
</object></object></root>
)";

class EngineFacade : public ::testing::Test {
protected:
    EngineFacade()
        : m_folder(m_temp.path())
    {
        writeFileBytes(m_temp.path() / "data" / "xmlFiles" / "Resources.xml", kMountList);
        writeFileBytes(
            m_temp.path() / "Settings" / "config.options", "wndModeScreen\ttrue\t\t// window screen mode\n");
        writeFileBytes(m_temp.path() / "Ignored" / "config.cfg", "g_ticksBySec\t7\n");
        record.configFiles.assign(gameConfigFiles().begin(), gameConfigFiles().end());
    }
    ~EngineFacade() override
    {
        CInterfaceAll::shutDown();
        cv_wndModeScreen->setBool(false);
        cv_g_ticksBySec->setInt(30);
    }

    TempDir m_temp;
    ScopedCurrentDirectory m_folder;
    EngineStartUpRecord record;
};

} // namespace

TEST_F(EngineFacade, StartsMountsReadsTheConfigurationAndStopsInOrder)
{
    ASSERT_TRUE(CInterfaceAll::startUp(record));
    EXPECT_NE(CInterfaceAll::getInstance(), nullptr);
    EXPECT_NE(TMessage::getInstance(), nullptr);
    EXPECT_NE(VFS::VFSManager::getInstance(), nullptr);
    EXPECT_NE(CTextureContainer::getInstance(), nullptr);
    ASSERT_NE(CD3DDevice::getInstance(), nullptr);
    EXPECT_EQ(CD3DDevice::getInstance()->getDevice(), renderDevice);
    ASSERT_NE(d3dApplication(), nullptr);
    EXPECT_TRUE(cv_wndModeScreen->boolValue()) << "read through the mount";
    EXPECT_EQ(cv_g_ticksBySec->intValue(), 30) << "a mount without a type is skipped";

    CInterfaceAll::shutDown();
    EXPECT_EQ(CInterfaceAll::getInstance(), nullptr);
    EXPECT_EQ(TMessage::getInstance(), nullptr);
    EXPECT_EQ(VFS::VFSManager::getInstance(), nullptr);
    EXPECT_EQ(CD3DDevice::getInstance(), nullptr);
    EXPECT_EQ(d3dApplication(), nullptr);
    EXPECT_EQ(renderDevice, nullptr);
}

TEST_F(EngineFacade, ShutDownWritesOnlyTheOptionsWhereTheyWereFound)
{
    ASSERT_TRUE(CInterfaceAll::startUp(record));
    cv_wndModeScreen->setBool(false);
    CInterfaceAll::shutDown();
    const std::string options = readFileBytes(m_temp.path() / "Settings" / "config.options");
    EXPECT_NE(options.find("wndModeScreen\tfalse"), std::string::npos) << options;
    EXPECT_NE(options.find("missionMenu"), std::string::npos);
    EXPECT_EQ(options.find("g_ticksBySec"), std::string::npos);
    EXPECT_EQ(readFileBytes(m_temp.path() / "Ignored" / "config.cfg"), "g_ticksBySec\t7\n");
    EXPECT_FALSE(std::filesystem::exists(m_temp.path() / "config"));
}

TEST_F(EngineFacade, OptionsNotFoundGoToTheConfigFolder)
{
    std::filesystem::remove(m_temp.path() / "Settings" / "config.options");
    ASSERT_TRUE(CInterfaceAll::startUp(record));
    CInterfaceAll::shutDown();
    EXPECT_NE(
        readFileBytes(m_temp.path() / "config" / "config.options").find("wndModeScreen"), std::string::npos);
}

TEST_F(EngineFacade, ShutDownWithoutStartUpDoesNothing)
{
    CInterfaceAll::shutDown();
    EXPECT_EQ(CInterfaceAll::getInstance(), nullptr);
}
