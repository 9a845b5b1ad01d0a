#include "Platform/PortalSettings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QObject>

namespace Platform {

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

// Every variant layer taken off (Read's answer has one more than ReadOne's).
QVariant unwrapped(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        value = qvariant_cast<QDBusVariant>(value).variant();
    }
    return value;
}

} // namespace

// Receives SettingChanged; QtDBus delivers signals to slots only.
class PortalSettings::Listener final : public QObject {
    Q_OBJECT
public:
    explicit Listener(Changed changed)
        : changed_(std::move(changed))
    {
        QDBusConnection::sessionBus().connect(service, path, interface, QStringLiteral("SettingChanged"),
            QStringLiteral("ssv"), this, SLOT(settingChanged(QDBusMessage)));
    }
    ~Listener() override
    {
        QDBusConnection::sessionBus().disconnect(service, path, interface, QStringLiteral("SettingChanged"),
            QStringLiteral("ssv"), this, SLOT(settingChanged(QDBusMessage)));
    }

public Q_SLOTS:
    // The whole message: QtDBus 6.4 would not connect a slot of (QString, QString, QDBusVariant).
    void settingChanged(const QDBusMessage& message)
    {
        const auto arguments = message.arguments();
        if (arguments.size() == 3 && changed_) {
            changed_(arguments[0].toString(), arguments[1].toString(), unwrapped(arguments[2]));
        }
    }

private:
    Changed changed_;
};

PortalSettings::PortalSettings(Changed changed)
    : listener_(std::make_unique<Listener>(std::move(changed)))
{
}

PortalSettings::~PortalSettings() = default;

void PortalSettings::read(const QString& group, const QString& key, Answer answer)
{
    auto message = QDBusMessage::createMethodCall(
        service, path, interface, useReadOne_ ? QStringLiteral("ReadOne") : QStringLiteral("Read"));
    message << group << key;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message), listener_.get());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, listener_.get(),
        [this, group, key, answer = std::move(answer)](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            const QDBusMessage reply = finished->reply();
            if (reply.type() == QDBusMessage::ErrorMessage) {
                if (useReadOne_ && reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod")) {
                    // A portal of version 1 has only Read.
                    useReadOne_ = false;
                    read(group, key, answer);
                    return;
                }
                answer(std::nullopt, reply.errorName());
                return;
            }
            const auto arguments = reply.arguments();
            if (arguments.isEmpty()) {
                answer(std::nullopt, QString());
                return;
            }
            answer(unwrapped(arguments.front()), QString());
        });
}

bool PortalSettings::isInteger(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace Platform

#include "PortalSettings.moc"
