#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

#include <optional>
#include <string>

#include "ChannelsKit/ChannelRows.h"

namespace CorvelleUI {

class ChannelSettingsViewModel;

// The policies editor of the channel's settings: the default visibility of a shared call and
// what members see on the Dashboard, as drafts saved together.
//
// UI thread. Owned by its settings model, which it reaches for the channel, the service and the
// flow its save runs on; a save once started finishes even when the view has gone.
class ChannelSettingsPolicies final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString draftDefaultVisibility READ draftDefaultVisibilityText WRITE setDraftDefaultVisibilityText NOTIFY
            draftDefaultVisibilityChanged)
    Q_PROPERTY(QString draftDashboardPolicy READ draftDashboardPolicyText WRITE setDraftDashboardPolicyText NOTIFY
            draftDashboardPolicyChanged)
    Q_PROPERTY(bool isSavingPolicies READ isSavingPolicies NOTIFY isSavingPoliciesChanged)
    Q_PROPERTY(QString policiesError READ policiesErrorText NOTIFY policiesErrorChanged)
    Q_PROPERTY(bool policiesSaved READ policiesSaved NOTIFY policiesSavedChanged)
    Q_PROPERTY(bool policiesDirty READ policiesDirty NOTIFY policiesDirtyChanged)

public:
    // The drafts start as the settings model's channel shows.
    explicit ChannelSettingsPolicies(ChannelSettingsViewModel& settings);

    const std::string& draftDefaultVisibility() const { return draftDefaultVisibility_; }
    const std::string& draftDashboardPolicy() const { return draftDashboardPolicy_; }
    bool isSavingPolicies() const { return isSavingPolicies_; }
    const std::optional<std::string>& policiesError() const { return policiesError_; }
    bool policiesSaved() const { return policiesSaved_; }
    bool policiesDirty() const;
    void setDraftDefaultVisibility(std::string value);
    void setDraftDashboardPolicy(std::string value);

    // The settings model stored a channel the backend returned: both drafts show it.
    void channelUpdated(const ChannelsKit::Channel& updated);
    // Announces whether the drafts differ from the channel, when that moved.
    void announceDerived();

    // Saves both policy drafts when either differs from the channel.
    Q_INVOKABLE void savePolicies();
    // The dashboard picker's choices, each a map of "value" and "label", in the picker's order.
    Q_INVOKABLE QVariantList dashboardPolicyOptions() const;
    Q_INVOKABLE QString dashboardPolicyLabel(const QString& value) const;

Q_SIGNALS:
    void draftDefaultVisibilityChanged();
    void draftDashboardPolicyChanged();
    void isSavingPoliciesChanged();
    void policiesErrorChanged();
    void policiesSavedChanged();
    void policiesDirtyChanged();

private:
    // Each stores, then announces what changed with it.
    void setText(std::string& field, std::string value, void (ChannelSettingsPolicies::*changed)());
    void setFlag(bool& field, bool value, void (ChannelSettingsPolicies::*changed)());
    void setError(std::optional<std::string> error);

    QString draftDefaultVisibilityText() const { return QString::fromStdString(draftDefaultVisibility_); }
    void setDraftDefaultVisibilityText(const QString& text) { setDraftDefaultVisibility(text.toStdString()); }
    QString draftDashboardPolicyText() const { return QString::fromStdString(draftDashboardPolicy_); }
    void setDraftDashboardPolicyText(const QString& text) { setDraftDashboardPolicy(text.toStdString()); }
    QString policiesErrorText() const;

    ChannelSettingsViewModel& settings_;
    std::string draftDefaultVisibility_;
    std::string draftDashboardPolicy_;
    bool isSavingPolicies_ = false;
    std::optional<std::string> policiesError_;
    bool policiesSaved_ = false;
    // The last announced `policiesDirty`, so it is announced only when it moved.
    bool shownPoliciesDirty_ = false;
};

} // namespace CorvelleUI
