#include "Platform/PortalColorSchemeSetting.h"

namespace Platform {

namespace {

const QString group = QStringLiteral("org.freedesktop.appearance");
const QString key = QStringLiteral("color-scheme");

bool meansDark(const QVariant& value)
{
    return PortalSettings::isInteger(value) && value.toLongLong() == 1;
}

} // namespace

PortalColorSchemeSetting::PortalColorSchemeSetting()
    : portal_(std::make_unique<PortalSettings>([this](const QString& changedGroup, const QString& changedKey,
                                                   const QVariant& value) {
        if (changedGroup == group && changedKey == key) {
            settle(meansDark(value));
        }
    }))
{
    // No portal, one without the key or a value of another type: light.
    portal_->read(group, key,
        [this](const std::optional<QVariant>& value, const QString&) { settle(value && meansDark(*value)); });
}

PortalColorSchemeSetting::~PortalColorSchemeSetting() = default;

Support::Subscription PortalColorSchemeSetting::observeChanges(std::function<void()> changed)
{
    return listeners_.add(std::move(changed)).subscription;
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
