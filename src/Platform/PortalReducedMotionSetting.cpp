#include "Platform/PortalReducedMotionSetting.h"

#include <cmath>

namespace Platform {

namespace {

struct KeyName {
    QString group;
    QString key;
};

const KeyName keyNames[] = {
    { QStringLiteral("org.freedesktop.appearance"), QStringLiteral("reduced-motion") },
    { QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations") },
    { QStringLiteral("org.kde.kdeglobals.KDE"), QStringLiteral("AnimationDurationFactor") },
};

// Whether the key's value asks for reduced motion; a value of another type does not.
bool meansReduce(PortalReducedMotionSetting::Key key, const QVariant& value)
{
    switch (key) {
    case PortalReducedMotionSetting::Key::appearance:
        return PortalSettings::isInteger(value) && value.toLongLong() == 1;
    case PortalReducedMotionSetting::Key::gnome:
        return value.metaType().id() == QMetaType::Bool && !value.toBool();
    case PortalReducedMotionSetting::Key::kde: {
        if (value.metaType().id() == QMetaType::Double || PortalSettings::isInteger(value)) {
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

PortalReducedMotionSetting::PortalReducedMotionSetting(bool lastKnown)
    : lastKnown_(lastKnown)
    , portal_(std::make_unique<PortalSettings>(
          [this](const QString& group, const QString& key, const QVariant& value) {
              if (const auto which = keyFor(group, key)) {
                  settle(which, meansReduce(*which, value));
              }
          }))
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
    portal_->read(name.group, name.key, [this, key](const std::optional<QVariant>& value, const QString& error) {
        if (value) {
            settle(key, meansReduce(key, *value));
        } else if (error.isEmpty()) {
            // An answer without a value: this key asks for nothing.
            settle(key, false);
        } else if (error == QStringLiteral("org.freedesktop.portal.Error.NotFound") && key != Key::kde) {
            read(static_cast<Key>(static_cast<int>(key) + 1));
        } else {
            // No portal, or one that knows none of the keys: no reduction.
            settle(std::nullopt, false);
        }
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

