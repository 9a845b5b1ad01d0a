#pragma once

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QList>
#include <QString>
#include <QVariant>

namespace PlatformTests {

inline const char* const secretService = "org.freedesktop.secrets";
inline const char* const defaultCollection = "/org/freedesktop/secrets/aliases/default";

// The private keyring's default collection locked, as after the desktop's screen lock or a
// session that has not unlocked it yet; unlocked again with the password the test-services script
// made it with, however the test ends.
class LockedKeyring {
public:
    LockedKeyring()
    {
        auto lock = QDBusMessage::createMethodCall(
            secretService, "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock");
        lock << QVariant::fromValue(QList<QDBusObjectPath> { QDBusObjectPath(defaultCollection) });
        locked_ = bus_.call(lock).type() == QDBusMessage::ReplyMessage && isLocked();
    }
    ~LockedKeyring() { unlock(); }
    LockedKeyring(const LockedKeyring&) = delete;
    LockedKeyring& operator=(const LockedKeyring&) = delete;

    bool locked() const { return locked_; }

    bool isLocked() const
    {
        auto get = QDBusMessage::createMethodCall(
            secretService, defaultCollection, "org.freedesktop.DBus.Properties", "Get");
        get << QString("org.freedesktop.Secret.Collection") << QString("Locked");
        const auto reply = bus_.call(get);
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
            && reply.arguments().at(0).value<QDBusVariant>().variant().toBool();
    }

    // Through gnome-keyring's own unlock call, which takes the password in a plain session of the
    // same connection: the standard one would ask through a prompt window.
    bool unlock() const
    {
        auto open = QDBusMessage::createMethodCall(
            secretService, "/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "OpenSession");
        open << QString("plain") << QVariant::fromValue(QDBusVariant(QString()));
        const auto opened = bus_.call(open);
        if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() < 2) {
            return false;
        }
        QDBusArgument secret;
        secret.beginStructure();
        secret << opened.arguments().at(1).value<QDBusObjectPath>() << QByteArray() << QByteArray(password)
               << QString("text/plain");
        secret.endStructure();
        auto unlock = QDBusMessage::createMethodCall(secretService, "/org/freedesktop/secrets",
            "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface", "UnlockWithMasterPassword");
        unlock << QVariant::fromValue(QDBusObjectPath("/org/freedesktop/secrets/collection/login"))
               << QVariant::fromValue(secret);
        return bus_.call(unlock).type() == QDBusMessage::ReplyMessage && !isLocked();
    }

private:
    // scripts/test-services creates the throwaway login keyring with this password.
    static constexpr const char* password = "corvelle-test-keyring";
    QDBusConnection bus_ = QDBusConnection::sessionBus();
    bool locked_ = false;
};

} // namespace PlatformTests
