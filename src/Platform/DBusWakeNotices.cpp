#include "Platform/DBusWakeNotices.h"

#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QObject>
#include <QVariantMap>

namespace Platform {

namespace {

const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString login1Path = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

class DBusWakeNotices::Receiver : public QObject {
    Q_OBJECT
public:
    explicit Receiver(std::function<void(AppCore::WakeNotice)> notice)
        : notice_(std::move(notice))
    {
        auto system = QDBusConnection::systemBus();
        if (system.isConnected()) {
            system.connect(login1, login1Path, managerInterface, QStringLiteral("PrepareForSleep"), this,
                SLOT(prepareForSleep(bool)));
            findSession(system);
        }
        auto session = QDBusConnection::sessionBus();
        if (session.isConnected()) {
            session.connect(QStringLiteral("org.freedesktop.ScreenSaver"),
                QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("org.freedesktop.ScreenSaver"),
                QStringLiteral("ActiveChanged"), this, SLOT(screenSaverActiveChanged(bool)));
            session.connect(QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("/org/gnome/ScreenSaver"),
                QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("ActiveChanged"), this,
                SLOT(screenSaverActiveChanged(bool)));
        }
    }

private Q_SLOTS:
    void prepareForSleep(bool starting)
    {
        if (!starting) {
            send(AppCore::WakeNotice::screensWoke);
        }
    }
    void screenSaverActiveChanged(bool active)
    {
        if (!active) {
            send(AppCore::WakeNotice::screensWoke);
        }
    }
    void unlocked() { send(AppCore::WakeNotice::screenUnlocked); }
    void sessionPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
    {
        if (interface != sessionInterface) {
            return;
        }
        if (const auto active = changed.find(QStringLiteral("Active")); active != changed.end() && active->toBool()) {
            send(AppCore::WakeNotice::sessionActive);
        }
        if (const auto locked = changed.find(QStringLiteral("LockedHint"));
            locked != changed.end() && !locked->toBool()) {
            send(AppCore::WakeNotice::screenUnlocked);
        }
    }

private:
    void send(AppCore::WakeNotice notice)
    {
        if (notice_) {
            notice_(notice);
        }
    }

    // Every step is an asynchronous call; an error (no logind, no such session) ends the search.
    void findSession(QDBusConnection system)
    {
        const QByteArray id = qgetenv("XDG_SESSION_ID");
        if (!id.isEmpty()) {
            auto call
                = QDBusMessage::createMethodCall(login1, login1Path, managerInterface, QStringLiteral("GetSession"));
            call << QString::fromUtf8(id);
            whenAnswered(system, call, [this, system](const QDBusMessage& reply) {
                if (!reply.arguments().isEmpty()) {
                    followSession(system, qvariant_cast<QDBusObjectPath>(reply.arguments().first()).path());
                }
            });
            return;
        }
        auto call = QDBusMessage::createMethodCall(login1, login1Path, managerInterface, QStringLiteral("GetUser"));
        call << static_cast<uint>(getuid());
        whenAnswered(system, call, [this, system](const QDBusMessage& reply) {
            if (reply.arguments().isEmpty()) {
                return;
            }
            const QString user = qvariant_cast<QDBusObjectPath>(reply.arguments().first()).path();
            auto get = QDBusMessage::createMethodCall(login1, user, propertiesInterface, QStringLiteral("Get"));
            get << QStringLiteral("org.freedesktop.login1.User") << QStringLiteral("Display");
            whenAnswered(system, get, [this, system](const QDBusMessage& reply) {
                if (reply.arguments().isEmpty()) {
                    return;
                }
                const auto display
                    = qvariant_cast<QDBusArgument>(qvariant_cast<QDBusVariant>(reply.arguments().first()).variant());
                QString sessionId;
                QDBusObjectPath path;
                display.beginStructure();
                display >> sessionId >> path;
                display.endStructure();
                if (!sessionId.isEmpty()) {
                    followSession(system, path.path());
                }
            });
        });
    }

    void followSession(QDBusConnection system, const QString& path)
    {
        if (path.isEmpty()) {
            return;
        }
        system.connect(login1, path, sessionInterface, QStringLiteral("Unlock"), this, SLOT(unlocked()));
        system.connect(login1, path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
            SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
    }

    template <class Answered> void whenAnswered(QDBusConnection connection, const QDBusMessage& call, Answered answered)
    {
        auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(call), this);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [answered = std::move(answered)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusMessage reply = finished->reply();
                if (reply.type() == QDBusMessage::ReplyMessage) {
                    answered(reply);
                }
            });
    }

    std::function<void(AppCore::WakeNotice)> notice_;
};

DBusWakeNotices::DBusWakeNotices() = default;

DBusWakeNotices::~DBusWakeNotices() = default;

void DBusWakeNotices::observe(std::function<void(AppCore::WakeNotice)> notice)
{
    if (!receiver_) {
        receiver_ = std::make_unique<Receiver>(std::move(notice));
    }
}

} // namespace Platform

#include "DBusWakeNotices.moc"
