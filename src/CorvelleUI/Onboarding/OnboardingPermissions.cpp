#include "CorvelleUI/Onboarding/OnboardingPermissions.h"

#include <algorithm>
#include <utility>

namespace CorvelleUI {

OnboardingPermissions::OnboardingPermissions(
    Requests requests, Support::AsyncFlow flow, std::function<std::shared_ptr<const void>()> owner, QObject* parent)
    : QObject(parent)
    , requests_(std::move(requests))
    , flow_(std::move(flow))
    , owner_(std::move(owner))
{
    for (const auto kind : OnboardingScript::allPermissionKinds) {
        permissions_.emplace(kind, PermissionState::pending);
    }
}

OnboardingPermissions::PermissionState OnboardingPermissions::state(PermissionKind kind) const
{
    const auto found = permissions_.find(kind);
    return found == permissions_.end() ? PermissionState::pending : found->second;
}

int OnboardingPermissions::grantedCount() const
{
    return static_cast<int>(std::count_if(permissions_.begin(), permissions_.end(),
        [](const auto& entry) { return entry.second == PermissionState::granted; }));
}

bool OnboardingPermissions::allAnswered() const
{
    return std::none_of(OnboardingScript::allPermissionKinds.begin(), OnboardingScript::allPermissionKinds.end(),
        [this](PermissionKind kind) { return state(kind) == PermissionState::pending; });
}

const std::function<bool()>& OnboardingPermissions::requestFor(PermissionKind kind) const
{
    switch (kind) {
    case PermissionKind::screen:
        return requests_.screen;
    case PermissionKind::accessibility:
        return requests_.accessibility;
    case PermissionKind::mic:
        break;
    }
    return requests_.mic;
}

void OnboardingPermissions::request(PermissionKind kind)
{
    if (state(kind) == PermissionState::granted || requesting_) {
        return;
    }
    requesting_ = kind;
    Q_EMIT requestingChanged();
    flow_.run(
        owner_(),
        [action = requestFor(kind)](std::stop_token) {
            // The requester never throws; a missing one or a failure counts as a refusal.
            try {
                return action ? action() : false;
            } catch (...) {
                return false;
            }
        },
        [this, kind](bool granted) { answer(kind, granted); });
}

void OnboardingPermissions::request(const QString& kind)
{
    if (const auto parsed = OnboardingScript::permissionKindFromString(kind.toStdString())) {
        request(*parsed);
    }
}

void OnboardingPermissions::answer(PermissionKind kind, bool granted)
{
    requesting_.reset();
    Q_EMIT requestingChanged();
    permissions_[kind] = granted ? PermissionState::granted : PermissionState::denied;
    Q_EMIT permissionsChanged();
    if (granted) {
        ++hopCount_;
        Q_EMIT hopCountChanged();
    }
}

QString OnboardingPermissions::titleOf(const QString& kind) const
{
    const auto parsed = OnboardingScript::permissionKindFromString(kind.toStdString());
    return parsed ? QString::fromStdString(OnboardingScript::permissionTitle(*parsed)) : QString();
}

QString OnboardingPermissions::reasonOf(const QString& kind) const
{
    const auto parsed = OnboardingScript::permissionKindFromString(kind.toStdString());
    return parsed ? QString::fromStdString(OnboardingScript::permissionReason(*parsed)) : QString();
}

QString OnboardingPermissions::deniedOf(const QString& kind) const
{
    const auto parsed = OnboardingScript::permissionKindFromString(kind.toStdString());
    return parsed ? QString::fromStdString(OnboardingScript::permissionDenied(*parsed)) : QString();
}

QString OnboardingPermissions::stateOf(const QString& kind) const
{
    const auto parsed = OnboardingScript::permissionKindFromString(kind.toStdString());
    return QString::fromStdString(OnboardingScript::toString(parsed ? state(*parsed) : PermissionState::pending));
}

QVariantMap OnboardingPermissions::permissionMap() const
{
    QVariantMap map;
    for (const auto kind : OnboardingScript::allPermissionKinds) {
        map.insert(QString::fromStdString(OnboardingScript::toString(kind)),
            QString::fromStdString(OnboardingScript::toString(state(kind))));
    }
    return map;
}

QString OnboardingPermissions::requestingName() const
{
    return requesting_ ? QString::fromStdString(OnboardingScript::toString(*requesting_)) : QString();
}

} // namespace CorvelleUI
