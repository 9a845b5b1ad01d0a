#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QVariant>

namespace Platform {

// The desktop portal's settings (org.freedesktop.portal.Settings on the session bus), as the
// settings that follow one of its keys read them: every call asynchronous, so nothing blocks;
// values with their variant layers taken off. Made and used on the main thread, whose Qt event
// loop runs the calls and delivers the answers.
class PortalSettings final {
public:
    // Called with each SettingChanged the portal sends.
    using Changed = std::function<void(const QString& group, const QString& key, const QVariant& value)>;
    // A read's value, or none with the error's name (empty when the portal answered nothing).
    using Answer = std::function<void(const std::optional<QVariant>& value, const QString& error)>;

    explicit PortalSettings(Changed changed);
    ~PortalSettings();
    PortalSettings(const PortalSettings&) = delete;
    PortalSettings& operator=(const PortalSettings&) = delete;

    // ReadOne, or Read on a portal of version 1 (found out once, then remembered).
    void read(const QString& group, const QString& key, Answer answer);

    // Whether the value is one of D-Bus's integer types.
    static bool isInteger(const QVariant& value);

private:
    class Listener;
    std::unique_ptr<Listener> listener_;
    bool useReadOne_ = true;
};

} // namespace Platform
