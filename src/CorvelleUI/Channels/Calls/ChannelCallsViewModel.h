#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ChannelsKit/CallWeave.h"
#include "ChannelsKit/ChannelCallRules.h"
#include "ChannelsKit/ChannelsService.h"
#include "ChannelsKit/MeetingRows.h"
#include "ChannelsKit/SessionRows.h"
#include "CorvelleUI/Channels/Calls/ChannelCallDetail.h"
#include "CorvelleUI/Channels/Calls/ChannelCallMerge.h"
#include "CorvelleUI/Channels/Calls/ChannelCallsFilter.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"
#include "CorvelleUI/Kit/HubListModel.h"
#include "Support/AsyncFlow.h"

namespace CorvelleUI {

// The calls tab: the channel's shared calls, the members' recorded sides of each, their
// analyses, the one session whose detail is open, and merges. Made by its channel page, which
// wires the providers and its runtime right after; with no seeded sessions or meeting types it
// starts idle and loads when its view starts it. State lives on the UI thread; every service
// call, every weave and every analysis runs on the runtime's executor, and a started operation
// runs to its end even after its sheet closed. Without a service or a runtime nothing loads.
class ChannelCallsViewModel final : public QObject, public std::enable_shared_from_this<ChannelCallsViewModel> {
    Q_OBJECT
    Q_PROPERTY(int phase READ phaseValue NOTIFY phaseChanged)
    // What the tab's views read; each follows `presentationChanged`.
    Q_PROPERTY(bool failed READ failedValue NOTIFY phaseChanged)
    Q_PROPERTY(bool hasLoaded READ hasLoaded NOTIFY presentationChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY presentationChanged)
    // Cards, in the list's order: see ChannelCallsPresentation.cpp for the roles.
    Q_PROPERTY(QObject* cards READ cardsModel CONSTANT)
    Q_PROPERTY(CorvelleUI::ChannelCallsFilter* filter READ filter CONSTANT)
    Q_PROPERTY(CorvelleUI::ChannelCallDetail* detail READ detail CONSTANT)
    Q_PROPERTY(CorvelleUI::ChannelCallMerge* merge READ merge CONSTANT)

public:
    using AnalysisStatus = ChannelsKit::ChannelCallRules::AnalysisStatus;
    enum class CallListAction { analyze, reanalyze };

    // What the application chose for a recorded call's analysis before it was shared.
    struct AnalysisOverride {
        std::optional<std::string> visibility;
        std::optional<std::vector<std::string>> viewers;
        std::optional<std::string> subject;

        bool operator==(const AnalysisOverride&) const = default;
    };

    ChannelCallsViewModel(ChannelsKit::Channel channel, std::shared_ptr<ChannelsKit::ChannelsService> service,
        CallEnrich enrich, std::vector<ChannelsKit::CallSession> seededSessions,
        std::vector<ChannelsKit::MeetingType> seededMeetingTypes,
        std::map<std::string, std::vector<ChannelsKit::ChannelRecording>> seededContributors);

    // Set by the page.
    ChannelRuntime runtime;
    std::function<std::map<std::string, std::string>()> rosterProvider;
    std::function<std::optional<ChannelMemberDisplay>(const std::string& userID)> displayProvider;
    std::function<std::optional<std::string>()> myUserIDProvider;
    std::function<bool()> isAdminProvider;
    std::function<std::vector<ChannelMemberDisplay>()> membersProvider;
    // The session the tab opened, none when it closed it.
    std::function<void(const std::optional<std::string>& sessionID)> onOpenSessionChanged;
    std::function<void()> onSchedule;
    // Re-runs a session's analysis; the model's own `reanalyze` unless its owner replaces it.
    std::function<void(const std::string& sessionID)> onReanalyzeSession;

    // The list: sessions, types, sharers and analyses, one reply after the other. A load that a
    // later one superseded applies nothing. `done` runs on the UI thread once it ended (also when
    // superseded or when nothing could load).
    void load(std::function<void()> done = {});
    // The type chips over the list and the sessions they let through.
    ChannelCallsFilter* filter() const { return filter_.get(); }
    bool isEmpty() const { return sessions_.empty(); }
    std::optional<ChannelsKit::MeetingType> meetingType(const ChannelsKit::CallSession& session) const;
    std::vector<ChannelMemberDisplay> contributors(const std::string& sessionID) const;
    int contributorCount(const std::string& sessionID) const;
    AnalysisStatus analysisStatus(const std::string& sessionID) const;
    std::optional<CallListAction> listAction(const ChannelsKit::CallSession& session) const;
    bool canManage(const ChannelsKit::CallSession& session) const;
    bool canAnalyze(const ChannelsKit::CallSession& session) const;
    bool canReanalyze(const ChannelsKit::CallSession& session) const;
    bool isAdmin() const;
    static bool isPrivate(const ChannelsKit::CallSession& session);
    void schedule();
    void setAnalysisOverride(const std::string& sessionID, const std::optional<std::string>& visibility,
        const std::optional<std::vector<std::string>>& viewers, const std::optional<std::string>& subject);

    // The detail of one session: its sides woven into one transcript, followed by the automatic
    // analysis.
    ChannelCallDetail* detail() const { return detail_.get(); }

    // The analysis: on request, automatically for the open detail, and forced. Each `done` runs
    // on the UI thread once its run ended, whichever way.
    void analyzeSession(const std::string& sessionID, std::function<void()> done = {});
    void enrichIfNeeded(const ChannelsKit::CallSession& session, const ChannelsKit::WovenTranscript& weave,
        std::function<void()> done = {});
    void reanalyze(const std::string& sessionID, std::function<void()> done = {});
    void refreshAnalysis(const std::string& sessionID, std::function<void()> done = {});

    // Who may read the open session's analysis: its stored choice, "custom" for none or an
    // unknown text; the subject's name for the caption; the members a picker offers.
    ChannelsKit::ChannelCallRules::AnalysisVisibility shownVisibility() const;
    std::optional<std::string> analysisSubjectName() const;
    // Who wrote an analysis: "Written by " and the member whose program analysed the call (any
    // member's may), "you" for the user; empty when the row names no one.
    std::string analysisAuthorText(const ChannelsKit::SessionAnalysis& analysis) const;
    std::vector<ChannelMemberDisplay> members() const;
    // Changes who may read a session's analysis, shown at once and put back when the backend
    // refuses; then the stored row is read again. `done(true)` once it was accepted.
    void updateAnalysisVisibility(const std::string& sessionID,
        ChannelsKit::ChannelCallRules::AnalysisVisibility visibility, const std::vector<std::string>& viewers,
        std::function<void(bool accepted)> done = {});

    // Merging one session into another of the same call.
    ChannelCallMerge* merge() const { return merge_.get(); }

    // The views' side: each a user's action, on the UI thread.
    // The tab came on screen: loads once until a load succeeded.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void refresh() { load(); }
    Q_INVOKABLE void scheduleOne() { schedule(); }
    Q_INVOKABLE void openCard(const QString& sessionID);
    Q_INVOKABLE void analyzeCard(const QString& sessionID);
    Q_INVOKABLE void reanalyzeCard(const QString& sessionID);
    Q_INVOKABLE void mergeCard(const QString& sessionID);
    Q_INVOKABLE void reanalyzeOpen();
    // "inherit", "participants" or "owner_admins" for the open session's analysis.
    Q_INVOKABLE void chooseVisibility(const QString& visibility);
    // A picker of custom viewers, seeded with the open analysis's viewers; owned by the caller.
    Q_INVOKABLE QObject* makeViewersSelection();

    const ChannelsKit::Channel& channel() const { return channel_; }
    const std::shared_ptr<ChannelsKit::ChannelsService>& service() const { return service_; }
    const CallEnrich& enrich() const { return enrich_; }
    const std::vector<ChannelsKit::CallSession>& sessions() const { return sessions_; }
    const std::vector<ChannelsKit::MeetingType>& meetingTypes() const { return meetingTypes_; }
    const std::map<std::string, std::vector<std::string>>& contributorsBySession() const
    {
        return contributorsBySession_;
    }
    const std::map<std::string, ChannelsKit::SessionAnalysis>& analyses() const { return analyses_; }
    const std::set<std::string>& enriching() const { return enriching_; }
    const std::map<std::string, AnalysisOverride>& analysisOverrides() const { return analysisOverrides_; }
    const std::optional<std::string>& reanalyzingSessionID() const { return reanalyzingSessionID_; }
    const std::optional<std::string>& analysisVisibilityError() const { return analysisVisibilityError_; }
    ChannelsLoadPhase phase() const { return phase_; }
    bool hasLoaded() const { return hasLoaded_; }

Q_SIGNALS:
    void phaseChanged();
    // The sessions, their types, sharers or the filter changed.
    void listChanged();
    // An analysis row, a run's state or an override changed.
    void analysesChanged();
    // Any of the above: what the views show may have changed.
    void presentationChanged();

private:
    // The merge reads the listed sessions and the user's rights, and runs on this model's runtime;
    // the detail also counts the sharers it brings and stores the analyses it reads.
    friend class ChannelCallMerge;
    friend class ChannelCallDetail;

    int phaseValue() const { return static_cast<int>(phase_); }
    bool failedValue() const { return phase_ == ChannelsLoadPhase::failed; }
    QObject* cardsModel() const;
    // The card row of one session and the rows of the lists the views show.
    HubListRow cardRow(
        const ChannelsKit::CallSession& session, const Support::Calendar& calendar, Support::Date now) const;
    void refreshLists();
    std::string displayName(const ChannelMemberDisplay& display) const;
    ChannelMemberDisplay displayOf(const std::string& userID) const;
    void setUpPresentation();
    bool canRun() const { return service_ && runtime.executor && runtime.mainQueue; }
    Support::AsyncFlow flow() const { return Support::AsyncFlow(runtime.executor, runtime.mainQueue); }
    std::map<std::string, std::string> roster() const;
    std::optional<std::string> myUserID() const;
    const ChannelsKit::CallSession* listedSession(const std::string& sessionID) const;
    void setSessions(std::vector<ChannelsKit::CallSession> sessions);
    void setPhase(ChannelsLoadPhase phase);
    void storeAnalyses(const std::vector<ChannelsKit::SessionAnalysis>& rows);
    void setEnriching(const std::string& sessionID, bool running);
    void analyzeWithSession(const ChannelsKit::CallSession& session, std::function<void()> done);
    void claim(const ChannelsKit::CallSession& session, const std::string& key, const CallEnrichment& texts,
        std::function<void()> done);
    void startDefaultReanalysis(const std::string& sessionID);

    ChannelsKit::Channel channel_;
    std::shared_ptr<ChannelsKit::ChannelsService> service_;
    CallEnrich enrich_;
    std::vector<ChannelsKit::CallSession> sessions_;
    std::vector<ChannelsKit::MeetingType> meetingTypes_;
    std::map<std::string, std::vector<std::string>> contributorsBySession_;
    std::map<std::string, ChannelsKit::SessionAnalysis> analyses_;
    std::set<std::string> enriching_;
    std::optional<std::string> analysisVisibilityError_;
    std::optional<std::string> reanalyzingSessionID_;
    std::map<std::string, AnalysisOverride> analysisOverrides_;
    ChannelsLoadPhase phase_ = ChannelsLoadPhase::idle;
    bool hasLoaded_ = false;
    // Loaded for an analysis while the tab was not on screen: what was listed then may have grown
    // since (a teammate's side), so the tab's next appearance loads once more.
    bool loadedOffScreen_ = false;
    HubListModel* cards_ = nullptr;
    // Each load and each open of a detail takes one; a reply of an older one is dropped.
    Support::Generation loads_;
    std::unique_ptr<ChannelCallDetail> detail_ = std::make_unique<ChannelCallDetail>(*this);
    std::unique_ptr<ChannelCallMerge> merge_ = std::make_unique<ChannelCallMerge>(*this);
    std::unique_ptr<ChannelCallsFilter> filter_ = std::make_unique<ChannelCallsFilter>(*this);
};

} // namespace CorvelleUI
