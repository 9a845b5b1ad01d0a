#pragma once

// A fake desktop portal on the private session bus, and the base of the fixtures that read
// settings from it.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <chrono>
#include <map>

#include <gtest/gtest.h>

#include "Platform/DesktopTestTools.h"

namespace PlatformTests {

inline const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
inline const QString appearance = QStringLiteral("org.freedesktop.appearance");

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

// A Qt application with the fake portal served on its own connection to the session bus.
class FakePortalTest : public ::testing::Test {
protected:
    FakePortalTest()
        : application_(argc_, argv_)
    {
    }
    ~FakePortalTest() override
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

    // Until the setting has its first answer (or gave up), turning the event loop.
    template <typename Setting>
    static bool settle(const Setting& setting)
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

} // namespace PlatformTests
