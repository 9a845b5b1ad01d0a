#include "Platform/PortalColorSchemeSetting.h"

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
const QString group = QStringLiteral("org.freedesktop.appearance");
const QString key = QStringLiteral("color-scheme");

// Every variant layer taken off (Read's answer has one more than ReadOne's).
QVariant unwrapped(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        value = qvariant_cast<QDBusVariant>(value).variant();
    }
    return value;
}

bool meansDark(const QVariant& raw)
{
    const QVariant value = unwrapped(raw);
    switch (value.metaType().id()) {
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong() == 1;
    default:
        return false;
    }
}

} // namespace

// Receives SettingChanged; QtDBus delivers signals to slots only.
class PortalColorSchemeSetting::Listener final : public QObject {
    Q_OBJECT
public:
    explicit Listener(PortalColorSchemeSetting& owner)
        : owner_(owner)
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
    void settingChanged(const QDBusMessage& message)
    {
        const auto arguments = message.arguments();
        if (arguments.size() == 3 && arguments[0].toString() == group && arguments[1].toString() == key) {
            owner_.settle(meansDark(arguments[2]));
        }
    }

private:
    PortalColorSchemeSetting& owner_;
};

PortalColorSchemeSetting::PortalColorSchemeSetting()
    : listener_(std::make_unique<Listener>(*this))
{
    read();
}

PortalColorSchemeSetting::~PortalColorSchemeSetting() = default;

Support::Subscription PortalColorSchemeSetting::observeChanges(std::function<void()> changed)
{
    return listeners_.add(std::move(changed)).subscription;
}

void PortalColorSchemeSetting::read()
{
    auto message = QDBusMessage::createMethodCall(
        service, path, interface, useReadOne_ ? QStringLiteral("ReadOne") : QStringLiteral("Read"));
    message << group << key;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message), listener_.get());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, listener_.get(), [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusMessage reply = finished->reply();
        if (reply.type() == QDBusMessage::ErrorMessage) {
            if (useReadOne_ && reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod")) {
                // A portal of version 1 has only Read.
                useReadOne_ = false;
                read();
                return;
            }
            // No portal, or one without the key: light.
            settle(false);
            return;
        }
        const auto arguments = reply.arguments();
        settle(!arguments.isEmpty() && meansDark(arguments.front()));
    });
}

void PortalColorSchemeSetting::settle(bool dark)
{
    settled_ = true;
    if (dark == dark_) {
        return;
    }
    dark_ = dark;
    listeners_.invokeAll();
}

} // namespace Platform

#include "PortalColorSchemeSetting.moc"
