// The desktop's colour scheme against a fake desktop portal on the private session bus.
#include "Platform/PortalColorSchemeSetting.h"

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
namespace ColorSchemePortal {

using Platform::PortalColorSchemeSetting;

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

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

class PortalColorSchemeSettingTest : public ::testing::Test {
protected:
    PortalColorSchemeSettingTest()
        : application_(argc_, argv_)
    {
    }
    ~PortalColorSchemeSettingTest() override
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

    static bool settle(const PortalColorSchemeSetting& setting)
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
