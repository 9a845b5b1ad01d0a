#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChannelsKit/CallWeave.h"
#include "ChannelsKit/ChannelCallRules.h"
#include "ChannelsKit/ChannelsService.h"
#include "ChannelsKit/MeetingRows.h"
#include "ChannelsKit/SessionRows.h"
#include "CorvelleUI/Channels/Calls/ChannelCallAnalyses.h"
#include "CorvelleUI/Channels/Calls/ChannelCallDetail.h"
#include "CorvelleUI/Channels/Calls/ChannelCallMerge.h"
#include "CorvelleUI/Channels/Calls/ChannelCallsFilter.h"
#include "CorvelleUI/Channels/ChannelPageTypes.h"
#include "CorvelleUI/Kit/HubListModel.h"
#include "Support/AsyncFlow.h"

namespace CorvelleUI {

class ChannelContext;

// The calls tab: the channel's shared calls and the members' recorded sides of each, with their
// analyses, the one session whose detail is open and merges each in an object of its own. Made by its channel page over
// the page's channel context (which must outlive it), which wires the providers right after; with no seeded sessions or meeting types it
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
    using AnalysisOverride = ChannelCallAnalyses::Override;
    enum class CallListAction { analyze, reanalyze };

    ChannelCallsViewModel(ChannelContext& context, CallEnrich enrich, std::vector<ChannelsKit::CallSession> seededSessions,
        std::vector<ChannelsKit::MeetingType> seededMeetingTypes,
        std::map<std::string, std::vector<ChannelsKit::ChannelRecording>> seededContributors);

    // Set by the page.
    std::function<std::map<std::string, std::string>()> rosterProvider;
    std::function<std::optional<ChannelMemberDisplay>(const std::string& userID)> displayProvider;
    std::function<std::optional<std::string>()> myUserIDProvider;
    std::function<bool()> isAdminProvider;
    std::function<std::vector<ChannelMemberDisplay>()> membersProvider;
    // The session the tab opened, none when it closed it.
    std::function<void(const std::optional<std::string>& sessionID)> onOpenSessionChanged;
    std::function<void()> onSchedule;
    // Re-runs a session's analysis; the tab's own reanalysis unless its owner replaces it.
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
    std::optional<CallListAction> listAction(const ChannelsKit::CallSession& session) const;
    bool canManage(const ChannelsKit::CallSession& session) const;
    bool canAnalyze(const ChannelsKit::CallSession& session) const;
    bool canReanalyze(const ChannelsKit::CallSession& session) const;
    bool isAdmin() const;
    static bool isPrivate(const ChannelsKit::CallSession& session);
    Q_INVOKABLE void schedule();

    // The detail of one session: its sides woven into one transcript, followed by the automatic
    // analysis.
    ChannelCallDetail* detail() const { return detail_.get(); }

    // The sessions' analyses, the runs in flight and who may read the open one's.
    ChannelCallAnalyses* analysis() const { return analysis_.get(); }
    // The members a picker of viewers offers.
    std::vector<ChannelMemberDisplay> members() const;

    // Merging one session into another of the same call.
    ChannelCallMerge* merge() const { return merge_.get(); }

    // The views' side: each a user's action, on the UI thread.
    // The tab came on screen: loads once until a load succeeded.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void refresh() { load(); }
    Q_INVOKABLE void analyzeCard(const QString& sessionID);
    Q_INVOKABLE void reanalyzeCard(const QString& sessionID);

    const ChannelsKit::Channel& channel() const;
    const std::shared_ptr<ChannelsKit::ChannelsService>& service() const;
    // The executor, the UI thread's queue and the clock the lists read their today from.
    const ChannelRuntime& runtime() const;
    const CallEnrich& enrich() const { return enrich_; }
    const std::vector<ChannelsKit::CallSession>& sessions() const { return sessions_; }
    const std::vector<ChannelsKit::MeetingType>& meetingTypes() const { return meetingTypes_; }
    const std::map<std::string, std::vector<std::string>>& contributorsBySession() const
    {
        return contributorsBySession_;
    }
    ChannelsLoadPhase phase() const { return phase_; }
    bool hasLoaded() const { return hasLoaded_; }

Q_SIGNALS:
    void phaseChanged();
    // The sessions, their types, sharers or the filter changed.
    void listChanged();
    // Any of the above, an analysis or the open detail: what the views show may have changed.
    void presentationChanged();

private:
    // The merge, the detail and the analyses read the listed sessions and the user's rights, and
    // run on this model's runtime; the detail also counts the sharers it brings.
    friend class ChannelCallMerge;
    friend class ChannelCallDetail;
    friend class ChannelCallAnalyses;

    int phaseValue() const { return static_cast<int>(phase_); }
    bool failedValue() const { return phase_ == ChannelsLoadPhase::failed; }
    QObject* cardsModel() const;
    // The card row of one session and the rows of the lists the views show.
    HubListRow cardRow(
        const ChannelsKit::CallSession& session, const Support::Calendar& calendar, Support::Date now) const;
    void refreshLists();
    ChannelMemberDisplay displayOf(const std::string& userID) const;
    void setUpPresentation();
    bool canRun() const { return service() && runtime().executor && runtime().mainQueue; }
    Support::AsyncFlow flow() const { return Support::AsyncFlow(runtime().executor, runtime().mainQueue); }
    std::map<std::string, std::string> roster() const;
    std::optional<std::string> myUserID() const;
    const ChannelsKit::CallSession* listedSession(const std::string& sessionID) const;
    void setSessions(std::vector<ChannelsKit::CallSession> sessions);
    void setPhase(ChannelsLoadPhase phase);

    ChannelContext& context_;
    CallEnrich enrich_;
    std::vector<ChannelsKit::CallSession> sessions_;
    std::vector<ChannelsKit::MeetingType> meetingTypes_;
    std::map<std::string, std::vector<std::string>> contributorsBySession_;
    ChannelsLoadPhase phase_ = ChannelsLoadPhase::idle;
    bool hasLoaded_ = false;
    // Loaded for an analysis while the tab was not on screen: what was listed then may have grown
    // since (a teammate's side), so the tab's next appearance loads once more.
    bool loadedOffScreen_ = false;
    HubListModel* cards_ = nullptr;
    // Each load and each open of a detail takes one; a reply of an older one is dropped.
    Support::Generation loads_;
    std::unique_ptr<ChannelCallAnalyses> analysis_ = std::make_unique<ChannelCallAnalyses>(*this);
    std::unique_ptr<ChannelCallDetail> detail_ = std::make_unique<ChannelCallDetail>(*this);
    std::unique_ptr<ChannelCallMerge> merge_ = std::make_unique<ChannelCallMerge>(*this);
    std::unique_ptr<ChannelCallsFilter> filter_ = std::make_unique<ChannelCallsFilter>(*this);
};

} // namespace CorvelleUI
