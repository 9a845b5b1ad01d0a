#include "Platform/PortalReducedMotionSetting.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QObject>

#include <cmath>

namespace Platform {

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

struct KeyName {
    QString group;
    QString key;
};

const KeyName keyNames[] = {
    { QStringLiteral("org.freedesktop.appearance"), QStringLiteral("reduced-motion") },
    { QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations") },
    { QStringLiteral("org.kde.kdeglobals.KDE"), QStringLiteral("AnimationDurationFactor") },
};

// Every variant layer taken off (Read's answer has one more than ReadOne's).
QVariant unwrapped(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        value = qvariant_cast<QDBusVariant>(value).variant();
    }
    return value;
}

bool isInteger(const QVariant& value)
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

// Whether the key's value asks for reduced motion; a value of another type does not.
bool meansReduce(PortalReducedMotionSetting::Key key, const QVariant& raw)
{
    const QVariant value = unwrapped(raw);
    switch (key) {
    case PortalReducedMotionSetting::Key::appearance:
        return isInteger(value) && value.toLongLong() == 1;
    case PortalReducedMotionSetting::Key::gnome:
        return value.metaType().id() == QMetaType::Bool && !value.toBool();
    case PortalReducedMotionSetting::Key::kde: {
        if (value.metaType().id() == QMetaType::Double || isInteger(value)) {
            return value.toDouble() == 0;
        }
        // kdeglobals is a text file: its portal may hand the number over as text.
        if (value.metaType().id() == QMetaType::QString) {
            bool ok = false;
            const double factor = value.toString().trimmed().toDouble(&ok);
            return ok && std::isfinite(factor) && factor == 0;
        }
        return false;
    }
    }
    return false;
}

std::optional<PortalReducedMotionSetting::Key> keyFor(const QString& group, const QString& key)
{
    for (int index = 0; index < 3; ++index) {
        if (keyNames[index].group == group && keyNames[index].key == key) {
            return static_cast<PortalReducedMotionSetting::Key>(index);
        }
    }
    return std::nullopt;
}

} // namespace

// Receives SettingChanged; QtDBus delivers signals to slots only.
class PortalReducedMotionSetting::Listener final : public QObject {
    Q_OBJECT
public:
    explicit Listener(PortalReducedMotionSetting& owner)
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
    // The whole message: QtDBus 6.4 would not connect a slot of (QString, QString, QDBusVariant).
    void settingChanged(const QDBusMessage& message)
    {
        const auto arguments = message.arguments();
        if (arguments.size() != 3) {
            return;
        }
        if (const auto which = keyFor(arguments[0].toString(), arguments[1].toString())) {
            owner_.settle(which, meansReduce(*which, arguments[2]));
        }
    }

private:
    PortalReducedMotionSetting& owner_;
};

PortalReducedMotionSetting::PortalReducedMotionSetting(bool lastKnown)
    : lastKnown_(lastKnown)
    , listener_(std::make_unique<Listener>(*this))
{
    read(Key::appearance);
}

PortalReducedMotionSetting::~PortalReducedMotionSetting() = default;

bool PortalReducedMotionSetting::reduceMotion() const
{
    if (!settled_) {
        return lastKnown_;
    }
    for (const auto& value : values_) {
        if (value) {
            return *value;
        }
    }
    return false;
}

Support::Subscription PortalReducedMotionSetting::observeChanges(std::function<void()> changed)
{
    return listeners_.add(std::move(changed)).subscription;
}

void PortalReducedMotionSetting::read(Key key)
{
    const auto& name = keyNames[static_cast<int>(key)];
    auto message = QDBusMessage::createMethodCall(
        service, path, interface, useReadOne_ ? QStringLiteral("ReadOne") : QStringLiteral("Read"));
    message << name.group << name.key;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message), listener_.get());
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, listener_.get(), [this, key](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            const QDBusMessage reply = finished->reply();
            if (reply.type() == QDBusMessage::ErrorMessage) {
                const QString error = reply.errorName();
                if (useReadOne_ && error == QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod")) {
                    // A portal of version 1 has only Read.
                    useReadOne_ = false;
                    read(key);
                } else if (error == QStringLiteral("org.freedesktop.portal.Error.NotFound") && key != Key::kde) {
                    read(static_cast<Key>(static_cast<int>(key) + 1));
                } else {
                    // No portal, or one that knows none of the keys: no reduction.
                    settle(std::nullopt, false);
                }
                return;
            }
            const auto arguments = reply.arguments();
            settle(key, !arguments.isEmpty() && meansReduce(key, arguments.front()));
        });
}

void PortalReducedMotionSetting::settle(std::optional<Key> key, bool reduce)
{
    const bool before = reduceMotion();
    settled_ = true;
    if (key) {
        values_[static_cast<int>(*key)] = reduce;
    }
    if (reduceMotion() != before) {
        listeners_.invokeAll();
    }
}

} // namespace Platform

#include "PortalReducedMotionSetting.moc"
