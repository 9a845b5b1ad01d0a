#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ChannelsKit/CallWeave.h"
#include "ChannelsKit/SessionRows.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"
#include "Support/AsyncFlow.h"

namespace CorvelleUI {

class ChannelCallsViewModel;
class HubListModel;

// The one session of the calls tab whose detail is open: its sides woven into one transcript,
// the banner of a side the feed brought, and the lines and sides the sheet lists. Owned by its
// calls model, which it asks for the roster, the runtime and the analyses; the automatic
// analysis follows each weave. UI thread; every listing and weave runs on the calls model's
// executor.
class ChannelCallDetail final : public QObject {
    Q_OBJECT
    // What the sheet reads; each follows `presentationChanged`.
    Q_PROPERTY(bool open READ isOpen NOTIFY presentationChanged)
    Q_PROPERTY(bool loading READ isLoading NOTIFY presentationChanged)
    // The session's texts, its banners and its analysis: see ChannelCallDetail.cpp for the keys.
    Q_PROPERTY(QVariantMap values READ values NOTIFY presentationChanged)
    Q_PROPERTY(QObject* lines READ linesModel CONSTANT)
    Q_PROPERTY(QObject* sides READ sidesModel CONSTANT)

public:
    explicit ChannelCallDetail(ChannelCallsViewModel& calls);

    // Opens a session: its sides, followed by the automatic analysis. `done` runs on the UI
    // thread once it ended, whichever way.
    void open(const ChannelsKit::CallSession& session, std::function<void()> done = {});
    void close();
    // A side of the open session the live feed brought (the user's own included, without a
    // banner): it replaces the sharer's earlier side and the call is woven again.
    void noteNewSide(const ChannelsKit::ChannelRecording& recording);
    // The feed is back after a break: the open detail lists its sides again and folds in those
    // shared meanwhile, as `noteNewSide` does.
    void relistSides(std::function<void()> done = {});
    // The sides as the weave takes them, named from the roster. Pure; runs off the UI thread.
    static ChannelsKit::WovenTranscript weaveSides(const std::vector<ChannelsKit::ChannelRecording>& sides,
        const ChannelsKit::CallSession& session, const std::map<std::string, std::string>& roster);

    const std::optional<ChannelsKit::CallSession>& session() const { return session_; }
    // Whether `sessionID` is the open one.
    bool shows(const std::string& sessionID) const { return session_ && session_->id == sessionID; }
    ChannelsLoadPhase phase() const { return phase_; }
    const std::optional<ChannelsKit::WovenTranscript>& weave() const { return weave_; }
    const std::vector<ChannelsKit::ChannelRecording>& contributions() const { return contributions_; }
    const std::optional<std::string>& banner() const { return banner_; }
    // Counts the changes of the open session's sides: an analysis of the sides as they were
    // before the latest change is stale, even while the newer weave is still being made.
    std::uint64_t sidesRevision() const { return sidesRevision_; }
    // The lines and sides rows again, from the open session now.
    void refreshRows();

    // The views' side: each a user's action, on the UI thread.
    // A card of the list: opens its session.
    Q_INVOKABLE void openListed(const QString& sessionID);
    Q_INVOKABLE void closeSheet() { close(); }
    // Re-runs the open session's analysis as the tab's Reanalyze does.
    Q_INVOKABLE void reanalyze();
    // "inherit", "participants" or "owner_admins" for the open session's analysis.
    Q_INVOKABLE void chooseVisibility(const QString& visibility);
    // A picker of custom viewers, seeded with the open analysis's viewers; owned by the caller.
    Q_INVOKABLE QObject* makeViewersSelection();

Q_SIGNALS:
    // The open session, its sides, weave, banner or phase changed.
    void changed();
    // The calls model refreshed what its views show after any change, this one's included.
    void presentationChanged();

private:
    bool isOpen() const { return session_.has_value(); }
    bool isLoading() const { return phase_ == ChannelsLoadPhase::loading; }
    QVariantMap values() const;
    QObject* linesModel() const;
    QObject* sidesModel() const;
    std::optional<std::string> inPersonBanner() const;
    void setPhase(ChannelsLoadPhase phase);
    // Folds in the sides not held yet (by id), each replacing its sharer's earlier one; true
    // when any was new.
    bool foldInSides(const std::vector<ChannelsKit::ChannelRecording>& sides);
    // Counts the sharer among the session's on the list, once.
    void noteSharer(const std::string& userID);
    // Weaves the open session's sides again off the UI thread; the newest weave wins and is
    // followed by the automatic analysis.
    void reweave(std::function<void()> done);

    ChannelCallsViewModel& calls_;
    std::optional<ChannelsKit::CallSession> session_;
    ChannelsLoadPhase phase_ = ChannelsLoadPhase::idle;
    std::optional<ChannelsKit::WovenTranscript> weave_;
    std::vector<ChannelsKit::ChannelRecording> contributions_;
    std::optional<std::string> banner_;
    HubListModel* lines_ = nullptr;
    HubListModel* sides_ = nullptr;
    // The newest weave of the open session; an older weave's result is dropped.
    Support::Generation weaves_;
    std::uint64_t sidesRevision_ = 0;
};

} // namespace CorvelleUI
