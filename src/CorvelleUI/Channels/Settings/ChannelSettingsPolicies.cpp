#include "CorvelleUI/Channels/Settings/ChannelSettingsPolicies.h"

#include "CorvelleUI/Channels/Settings/ChannelSettingsCopy.h"
#include "CorvelleUI/Channels/Settings/ChannelSettingsViewModel.h"
#include "Support/AsyncFlow.h"

namespace CorvelleUI {

using Support::attempt;
using Support::Outcome;

namespace {

QString policiesEditorText(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

ChannelSettingsPolicies::ChannelSettingsPolicies(ChannelSettingsViewModel& settings)
    : settings_(settings)
    , draftDefaultVisibility_(settings.channel().defaultVisibility)
    , draftDashboardPolicy_(settings.channel().dashboardPolicy)
{
    shownPoliciesDirty_ = policiesDirty();
}

bool ChannelSettingsPolicies::policiesDirty() const
{
    const auto& channel = settings_.channel();
    return draftDefaultVisibility_ != channel.defaultVisibility || draftDashboardPolicy_ != channel.dashboardPolicy;
}

void ChannelSettingsPolicies::setDraftDefaultVisibility(std::string value)
{
    setText(draftDefaultVisibility_, std::move(value), &ChannelSettingsPolicies::draftDefaultVisibilityChanged);
}

void ChannelSettingsPolicies::setDraftDashboardPolicy(std::string value)
{
    setText(draftDashboardPolicy_, std::move(value), &ChannelSettingsPolicies::draftDashboardPolicyChanged);
}

void ChannelSettingsPolicies::channelUpdated(const ChannelsKit::Channel& updated)
{
    setDraftDefaultVisibility(updated.defaultVisibility);
    setDraftDashboardPolicy(updated.dashboardPolicy);
    announceDerived();
}

void ChannelSettingsPolicies::announceDerived()
{
    if (const auto dirty = policiesDirty(); dirty != shownPoliciesDirty_) {
        shownPoliciesDirty_ = dirty;
        Q_EMIT policiesDirtyChanged();
    }
}

void ChannelSettingsPolicies::savePolicies()
{
    const auto& service = settings_.service();
    if (!service || !policiesDirty()) {
        return;
    }
    setFlag(isSavingPolicies_, true, &ChannelSettingsPolicies::isSavingPoliciesChanged);
    setError(std::nullopt);
    setFlag(policiesSaved_, false, &ChannelSettingsPolicies::policiesSavedChanged);
    ChannelsKit::ChannelPatch patch;
    patch.defaultVisibility = draftDefaultVisibility_;
    patch.dashboardPolicy = draftDashboardPolicy_;
    settings_.flow().run(
        settings_.shared_from_this(),
        [service, channelID = settings_.channel().id, patch](
            std::stop_token stop) { return attempt([&] { return service->updateChannel(channelID, patch, stop); }); },
        [this](Outcome<ChannelsKit::Channel> updated) {
            if (updated.ok()) {
                settings_.storeUpdatedChannel(*updated.value);
                setFlag(policiesSaved_, true, &ChannelSettingsPolicies::policiesSavedChanged);
            } else {
                setError(ChannelSettingsCopy::errorText(updated.error));
            }
            setFlag(isSavingPolicies_, false, &ChannelSettingsPolicies::isSavingPoliciesChanged);
        });
}

QVariantList ChannelSettingsPolicies::dashboardPolicyOptions() const
{
    QVariantList list;
    for (const auto& [value, label] : ChannelSettingsCopy::dashboardPolicyOptions) {
        list.append(QVariantMap { { "value", policiesEditorText(value) }, { "label", policiesEditorText(label) } });
    }
    return list;
}

QString ChannelSettingsPolicies::dashboardPolicyLabel(const QString& value) const
{
    return policiesEditorText(ChannelSettingsCopy::dashboardPolicyLabel(value.toStdString()));
}

void ChannelSettingsPolicies::setText(std::string& field, std::string value, void (ChannelSettingsPolicies::*changed)())
{
    if (field != value) {
        field = std::move(value);
        (this->*changed)();
        announceDerived();
    }
}

void ChannelSettingsPolicies::setFlag(bool& field, bool value, void (ChannelSettingsPolicies::*changed)())
{
    if (field != value) {
        field = value;
        (this->*changed)();
    }
}

void ChannelSettingsPolicies::setError(std::optional<std::string> error)
{
    if (policiesError_ != error) {
        policiesError_ = std::move(error);
        Q_EMIT policiesErrorChanged();
    }
}

QString ChannelSettingsPolicies::policiesErrorText() const
{
    return policiesError_ ? QString::fromStdString(*policiesError_) : QString();
}

} // namespace CorvelleUI
