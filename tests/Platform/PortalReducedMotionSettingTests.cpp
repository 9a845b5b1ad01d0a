// The reduce-motion setting against a fake desktop portal on the private session bus.
#include "Platform/PortalReducedMotionSetting.h"

#include <map>
#include <optional>

#include "Platform/FakePortal.h"

namespace PlatformTests {
namespace {

using Platform::PortalReducedMotionSetting;

const QString gnome = QStringLiteral("org.gnome.desktop.interface");
const QString kde = QStringLiteral("org.kde.kdeglobals.KDE");

class PortalReducedMotionSettingTest : public FakePortalTest {
};

TEST_F(PortalReducedMotionSettingTest, ReadsTheFirstKeyThePortalKnows)
{
    struct Case {
        const char* name;
        int version;
        std::map<std::pair<QString, QString>, QVariant> settings;
        bool reduce;
    };
    const QString reducedMotion = QStringLiteral("reduced-motion");
    const QString animations = QStringLiteral("enable-animations");
    const QString factor = QStringLiteral("AnimationDurationFactor");
    const std::vector<Case> cases = {
        { "reduced-motion 1", 2, { { { appearance, reducedMotion }, QVariant(1U) } }, true },
        { "reduced-motion 0 wins over GNOME", 2,
            { { { appearance, reducedMotion }, QVariant(0U) }, { { gnome, animations }, QVariant(false) } }, false },
        { "GNOME animations off", 2, { { { gnome, animations }, QVariant(false) } }, true },
        { "GNOME animations on", 2, { { { gnome, animations }, QVariant(true) } }, false },
        { "KDE factor 0", 2, { { { kde, factor }, QVariant(0.0) } }, true },
        { "KDE factor 1", 2, { { { kde, factor }, QVariant(1.0) } }, false },
        { "KDE factor as text", 2, { { { kde, factor }, QVariant(QStringLiteral("0")) } }, true },
        { "version 1 without ReadOne", 1, { { { appearance, reducedMotion }, QVariant(1U) } }, true },
        { "version 1, GNOME", 1, { { { gnome, animations }, QVariant(false) } }, true },
        { "reduced-motion of the wrong type", 2, { { { appearance, reducedMotion }, QVariant(QStringLiteral("1")) } },
            false },
        { "GNOME key of the wrong type", 2, { { { gnome, animations }, QVariant(0U) } }, false },
        { "no key known", 2, {}, false },
    };
    serve();
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        portal_.version = testCase.version;
        portal_.settings = testCase.settings;
        PortalReducedMotionSetting setting;
        ASSERT_TRUE(settle(setting));
        EXPECT_EQ(setting.reduceMotion(), testCase.reduce);
    }
}

TEST_F(PortalReducedMotionSettingTest, KeepsTheLastKnownValueUntilTheFirstAnswer)
{
    serve();
    portal_.settings = { { { appearance, QStringLiteral("reduced-motion") }, QVariant(0U) } };
    int changes = 0;
    PortalReducedMotionSetting setting(true);
    auto observation = setting.observeChanges([&] { ++changes; });
    // Nothing answered yet: the call did not wait for the portal.
    EXPECT_TRUE(setting.reduceMotion());
    EXPECT_FALSE(setting.settled());
    ASSERT_TRUE(settle(setting));
    EXPECT_FALSE(setting.reduceMotion());
    EXPECT_EQ(changes, 1);
}

TEST_F(PortalReducedMotionSettingTest, FollowsSettingChangedSignals)
{
    serve();
    portal_.settings = { { { appearance, QStringLiteral("reduced-motion") }, QVariant(0U) } };
    PortalReducedMotionSetting setting;
    int changes = 0;
    auto observation = setting.observeChanges([&] { ++changes; });
    ASSERT_TRUE(settle(setting));
    EXPECT_FALSE(setting.reduceMotion());
    const auto pump = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); };

    emitChange(appearance, QStringLiteral("reduced-motion"), QVariant(1U));
    ASSERT_TRUE(waitUntil([&] { return changes == 1; }, std::chrono::seconds(10), pump));
    EXPECT_TRUE(setting.reduceMotion());

    // A GNOME change does not override the portal's own key; nonsense is no reduction.
    emitChange(gnome, QStringLiteral("enable-animations"), QVariant(true));
    emitChange(appearance, QStringLiteral("reduced-motion"), QVariant(QStringLiteral("nonsense")));
    ASSERT_TRUE(waitUntil([&] { return changes == 2; }, std::chrono::seconds(10), pump));
    EXPECT_FALSE(setting.reduceMotion());
    // Other keys change nothing.
    emitChange(appearance, QStringLiteral("color-scheme"), QVariant(1U));
    emitChange(appearance, QStringLiteral("reduced-motion"), QVariant(1U));
    ASSERT_TRUE(waitUntil([&] { return changes == 3; }, std::chrono::seconds(10), pump));
    EXPECT_TRUE(setting.reduceMotion());
}

TEST_F(PortalReducedMotionSettingTest, WithoutAPortalMotionIsNotReduced)
{
    PortalReducedMotionSetting setting(true);
    ASSERT_TRUE(settle(setting));
    EXPECT_FALSE(setting.reduceMotion());
}

} // namespace
} // namespace PlatformTests
