// The desktop's colour scheme against a fake desktop portal on the private session bus.
#include "Platform/PortalColorSchemeSetting.h"

#include <map>
#include <optional>

#include "Platform/FakePortal.h"

namespace PlatformTests {
namespace ColorSchemePortal {

using Platform::PortalColorSchemeSetting;

const QString colorScheme = QStringLiteral("color-scheme");

class PortalColorSchemeSettingTest : public FakePortalTest {
};

TEST_F(PortalColorSchemeSettingTest, OneIsDarkAndEverythingElseIsLight)
{
    struct Case {
        const char* name;
        int version;
        std::optional<QVariant> value;
        bool dark;
    };
    const std::vector<Case> cases = {
        { "prefers dark", 2, QVariant(1U), true },
        { "no preference", 2, QVariant(0U), false },
        { "prefers light", 2, QVariant(2U), false },
        { "version 1 without ReadOne", 1, QVariant(1U), true },
        { "a number as text", 2, QVariant(QStringLiteral("1")), false },
        { "a Boolean", 2, QVariant(true), false },
        { "no such key", 2, std::nullopt, false },
    };
    serve();
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        portal_.version = testCase.version;
        portal_.settings.clear();
        if (testCase.value) {
            portal_.settings[{ appearance, colorScheme }] = *testCase.value;
        }
        PortalColorSchemeSetting setting;
        ASSERT_TRUE(settle(setting));
        EXPECT_EQ(setting.isDark(), testCase.dark);
    }
}

TEST_F(PortalColorSchemeSettingTest, ReadsLightUntilTheAnswerAndFollowsChangesOfItsKeyOnly)
{
    serve();
    portal_.settings = { { { appearance, colorScheme }, QVariant(1U) } };
    PortalColorSchemeSetting setting;
    int changes = 0;
    auto observation = setting.observeChanges([&] { ++changes; });
    // The read did not wait for the portal.
    EXPECT_FALSE(setting.settled());
    EXPECT_FALSE(setting.isDark());
    ASSERT_TRUE(settle(setting));
    EXPECT_TRUE(setting.isDark());
    EXPECT_EQ(changes, 1);
    const auto pump = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); };

    emitChange(appearance, QStringLiteral("reduced-motion"), QVariant(0U));
    emitChange(appearance, colorScheme, QVariant(2U));
    ASSERT_TRUE(waitUntil([&] { return changes == 2; }, std::chrono::seconds(10), pump));
    EXPECT_FALSE(setting.isDark());
    // The same value again is no change.
    emitChange(appearance, colorScheme, QVariant(0U));
    emitChange(appearance, colorScheme, QVariant(1U));
    ASSERT_TRUE(waitUntil([&] { return changes == 3; }, std::chrono::seconds(10), pump));
    EXPECT_TRUE(setting.isDark());
}

TEST_F(PortalColorSchemeSettingTest, WithoutAPortalTheDesktopIsLight)
{
    PortalColorSchemeSetting setting;
    ASSERT_TRUE(settle(setting));
    EXPECT_FALSE(setting.isDark());
}

} // namespace ColorSchemePortal
} // namespace PlatformTests
