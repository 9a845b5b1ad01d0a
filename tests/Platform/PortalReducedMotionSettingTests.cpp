// The reduce-motion setting against a fake desktop portal on the private session bus.
#include "Platform/PortalReducedMotionSetting.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <map>
#include <optional>

#include <gtest/gtest.h>

#include "Platform/DesktopTestTools.h"

namespace PlatformTests {
namespace {

using Platform::PortalReducedMotionSetting;

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString gnome = QStringLiteral("org.gnome.desktop.interface");
const QString kde = QStringLiteral("org.kde.kdeglobals.KDE");

// The portal's Settings interface as version 2 (ReadOne) or version 1 (Read only, its answer
// wrapped in one more variant) serves it, over settings the test gives.
class FakePortal final : public QDBusVirtualObject {
public:
    int version = 2;
    std::map<std::pair<QString, QString>, QVariant> settings;
    int reads = 0;

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const auto arguments = message.arguments();
        if (message.interface() == settingsInterface && arguments.size() == 2
            && (message.member() == QStringLiteral("Read")
                || (message.member() == QStringLiteral("ReadOne") && version >= 2))) {
            ++reads;
            const auto found = settings.find({ arguments[0].toString(), arguments[1].toString() });
            if (found == settings.end()) {
                connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                    QStringLiteral("Requested setting not found")));
                return true;
            }
            QVariant value = QVariant::fromValue(QDBusVariant(found->second));
            if (message.member() == QStringLiteral("Read")) {
                value = QVariant::fromValue(QDBusVariant(value));
            }
            connection.send(message.createReply(value));
            return true;
        }
        connection.send(message.createErrorReply(
            QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), QStringLiteral("No such method")));
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

class PortalReducedMotionSettingTest : public ::testing::Test {
protected:
    PortalReducedMotionSettingTest()
        : application_(argc_, argv_)
    {
    }
    ~PortalReducedMotionSettingTest() override
    {
        if (serving_) {
            bus_.unregisterService(portalService);
            bus_.unregisterObject(portalPath);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }

    void serve()
    {
        ASSERT_TRUE(bus_.isConnected()) << "no private session bus";
        ASSERT_TRUE(bus_.registerVirtualObject(portalPath, &portal_));
        ASSERT_TRUE(bus_.registerService(portalService));
        serving_ = true;
    }

    void emitChange(const QString& group, const QString& key, const QVariant& value)
    {
        auto signal = QDBusMessage::createSignal(portalPath, settingsInterface, QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        ASSERT_TRUE(bus_.send(signal));
    }

    static bool settle(const PortalReducedMotionSetting& setting)
    {
        return waitUntil([&] { return setting.settled(); }, std::chrono::seconds(10),
            [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); });
    }

    int argc_ = 1;
    char name_[16] = "PlatformTests";
    char* argv_[2] = { name_, nullptr };
    QCoreApplication application_;
    QDBusConnection bus_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
    FakePortal portal_;
    bool serving_ = false;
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
