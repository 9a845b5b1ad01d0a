#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "CallPipeline/ChannelCallAnchor.h"
#include "ChannelsKit/MeetingRows.h"
#include "ChannelsKit/SessionRows.h"
#include "CorvelleUI/Calls/CallRibbonState.h"
#include "Support/AsyncFlow.h"
#include "Support/Date.h"

namespace ChannelsKit {
class ChannelsService;
}

namespace CorvelleApp {

// Ties a recorded call to its meeting's channel call session (the anchor): at the call's start
// it gathers the meetings of the user's channels around now, anchors to the one that fits (the
// nearest of several, the others offered on the ribbon), publishes the live-call ribbon and joins
// the session's presence; the ribbon's pick moves the call to another meeting, or detaches it.
// After a share it undoes the share on request.
//
// A UI-thread object: its service calls run on the executor, each holding it weakly. Every call
// start, pick and stop takes a new generation, and only the newest one's answer is adopted: an
// upsert that answers after the call stopped, after the next call began, or after a later pick
// changes nothing.
class ChannelCallCoordinator : public std::enable_shared_from_this<ChannelCallCoordinator> {
public:
    // How many channels are asked for their meetings at once while gathering.
    static constexpr std::size_t gatheringWidth = 6;

    struct Anchor {
        ChannelsKit::CallSession session;
        std::string channelName;
        std::optional<ChannelsKit::MeetingType> type;
        bool detached = false;
        std::vector<CallPipeline::ChannelCallAnchor::Candidate> alternatives;
        bool explicitConsent = false;
        // The meeting is the user's own: they created it, or picked it on the ribbon for this call.
        bool meetingAccepted = false;
        std::optional<std::string> agendaNote;
        std::optional<std::string> analysisVisibilityOverride;
        std::optional<std::vector<std::string>> analysisViewersOverride;
        std::optional<std::string> analysisSubjectOverride;

        bool operator==(const Anchor&) const = default;
    };

    // The anchor's values when recording stops, which every later step of the hand-off reads.
    struct FinalizeSnapshot {
        std::string sessionID;
        std::string channelID;
        std::optional<std::string> meetingID;
        std::string title;
        std::string visibility;
        std::vector<std::string> participants;
        std::optional<std::string> meetingTypeID;
        std::string channelName;
        std::optional<std::string> typeName;
        bool autoUpload = false;
        bool autoAnalyze = true;
        std::optional<std::string> analysisVisibility;
        std::vector<std::string> analysisViewers;
        std::optional<std::string> analysisSubject;

        bool operator==(const FinalizeSnapshot&) const = default;
    };

    // The user's side of the call: its timed segments, its wall-clock start (UTC, whole
    // seconds, "Z") and the tracks' duration in seconds.
    struct CallSide {
        std::vector<ChannelsKit::RecordingSegment> segments;
        std::string recordedAt;
        double durationSeconds = 0;

        bool operator==(const CallSide&) const = default;
    };

    // What the share-offer card says when an upload failed.
    static std::string shareFailedText(const std::string& channelName);

    static std::shared_ptr<ChannelCallCoordinator> create(
        std::shared_ptr<ChannelsKit::ChannelsService> service, std::function<double()> nowMs, Support::AsyncFlow flow);

    // The ribbon of the current call; none hides it.
    std::function<void(const std::optional<CorvelleUI::CallRibbonState>&)> onRibbon;
    std::function<void(const std::string& text, std::function<void()> undo)> onUndoCard;
    std::function<void(const std::string& text, std::function<void()> share)> onShareOfferCard;
    // Joins the presence of the anchored session (its topic is "call:" + `sessionID`, so two
    // calls of one channel never see each other's people) under `presenceKey`.
    std::function<void(const std::string& channelID, const std::string& sessionID, const std::string& presenceKey)>
        onSubscribePresence;
    std::function<void()> onUnsubscribePresence;
    std::function<void()> onUndoFailed;
    // The analysis visibility chosen for this call, for the channel's calls page.
    std::function<void(const std::string& channelID, const std::string& sessionID,
        const std::optional<std::string>& visibility, const std::optional<std::vector<std::string>>& viewers,
        const std::optional<std::string>& subject)>
        onAnalysisOverride;
    std::function<void(const std::string& channelID, const std::string& sessionID)> onRequestAnalysis;
    // Whether the user, on this computer, agreed to share their calls of that meeting type of that
    // channel without being asked. Thread-safe and quick once a pair was asked: the call's start
    // asks it on the executor, the stop again on the UI thread. None: never agreed.
    std::function<bool(const std::string& channelID, const std::string& meetingTypeID)> sharesWithoutAsking;

    // A call recording started (with a live session): clears the anchor and the ribbon, and,
    // unless an explicit session is being made, anchors the call to its meeting.
    void callStarted();
    // A call recording started without a live session: the anchor and the ribbon are cleared and
    // nothing is matched (only an explicit choice anchors such a call).
    void callStartedWithoutLiveSession();
    // The call recording stopped: an anchor still on its way is dropped.
    void callStopped();
    // The ribbon's pick of another gathered meeting, or none: the call is no meeting.
    void selectMeeting(const std::optional<std::string>& meetingID);
    // The members present in the session's presence.
    void updatePresence(const std::vector<CorvelleUI::CallRibbonState::PresenceDot>& members);
    // Makes `anchor` the call's, publishes its ribbon and joins its presence under `presenceKey`.
    void adoptAnchor(Anchor anchor, const std::optional<std::string>& presenceKey);
    // Recording stopped: the anchor's snapshot, once per call; none for no anchor, a detached one
    // or a second time. Leaves presence and hands the analysis overrides on. It uploads without
    // asking only for the user's explicit choice of channel, or for a meeting of the user's own
    // whose type shares by itself and which the user agreed, on this computer, to share unasked:
    // a meeting another member planted is always offered.
    std::optional<FinalizeSnapshot> takeSnapshot();
    // Hands the call's side to the session: uploads it at once (then offers undo) when the
    // snapshot says so, else raises the share-offer card. Never waits: the upload runs on the
    // executor beside the call's own processing, which nothing of it holds up.
    void finalize(const FinalizeSnapshot& snapshot, CallSide side);
    // The share-offer card's Share: uploads without an undo card.
    void shareAfterOffer(const FinalizeSnapshot& snapshot, CallSide side);
    // Removes the user's side from the session; a failure calls `onUndoFailed`.
    void undoShare(const std::string& sessionID);

    // Set while the application makes the session the user chose before recording.
    void setExplicitAnchorPending(bool pending) { explicitAnchorPending_ = pending; }
    bool explicitAnchorPending() const { return explicitAnchorPending_; }
    void setMyUserID(std::optional<std::string> userID) { myUserID_ = std::move(userID); }
    const std::optional<std::string>& myUserID() const { return myUserID_; }
    const std::optional<Anchor>& anchor() const { return anchor_; }
    const std::vector<CallPipeline::ChannelCallAnchor::Candidate>& lastCandidates() const { return lastCandidates_; }
    // Counts call starts and stops: an explicit session made for one call is adopted only while
    // that call is the current one.
    std::uint64_t currentCall() const { return currentCall_; }
    // The band may offer channels to share to: there is no anchor and none is being made.
    bool offersAdHocTargets() const { return !anchor_ && !explicitAnchorPending_; }

    // The meetings of every listed channel from 90 minutes before `nowMs` to 10 minutes after it,
    // in channel order then each channel's meeting order, with their types; a channel whose
    // meetings cannot be read is skipped, one whose types cannot be read has none. Asks at most
    // `gatheringWidth` channels at once. Blocking; on the executor.
    static std::vector<CallPipeline::ChannelCallAnchor::Candidate> loadCandidates(
        ChannelsKit::ChannelsService& service, double nowMs, std::stop_token stop);
    static CorvelleUI::CallRibbonState ribbonState(
        const Anchor& anchor, std::vector<CorvelleUI::CallRibbonState::PresenceDot> dots);
    // "<type name or Call> · <MMM d>" in the current zone.
    static std::string sessionTitle(const std::optional<std::string>& typeName, Support::Date date);
    static std::string shareOfferText(const std::string& channelName, const std::optional<std::string>& typeName);
    static std::string sharedText(const std::string& channelName, const std::optional<std::string>& typeName);
    // Writes the session's id into the recording id of the meeting the call belongs to (the
    // snapshot's meeting, else the nearest within 20 minutes of the recording of the call's type)
    // unless that meeting has one. Failures change nothing. Blocking; on the executor.
    static void linkMeeting(ChannelsKit::ChannelsService& service, const FinalizeSnapshot& snapshot,
        const std::string& recordedAt, std::stop_token stop);
    // The meeting's recording id (none inside: it has none); none when it is not found.
    static std::optional<std::optional<std::string>> meetingRecordingID(ChannelsKit::ChannelsService& service,
        const std::string& meetingID, const std::string& channelID, const std::string& recordedAt,
        std::stop_token stop);
    static std::optional<Support::Date> parseDate(const std::string& text) { return Support::Date::parseIso8601(text); }
    // The presence topic of a session.
    static std::string presenceTopic(const std::string& sessionID) { return "call:" + sessionID; }

private:
    ChannelCallCoordinator(
        std::shared_ptr<ChannelsKit::ChannelsService> service, std::function<double()> nowMs, Support::AsyncFlow flow);

    struct StartResult;
    void beginCall();
    void upload(const FinalizeSnapshot& snapshot, CallSide side, bool withUndo);
    // The type shares by itself and the user agreed, on this computer, to its calls going unasked.
    bool agreedToShare(const std::string& channelID, const std::optional<ChannelsKit::MeetingType>& type) const;
    void anchorToMeeting(const CallPipeline::ChannelCallAnchor::Candidate& candidate,
        std::vector<CallPipeline::ChannelCallAnchor::Candidate> alternatives);

    std::shared_ptr<ChannelsKit::ChannelsService> service_;
    std::function<double()> nowMs_;
    Support::AsyncFlow flow_;
    std::optional<Anchor> anchor_;
    bool uploaded_ = false;
    bool explicitAnchorPending_ = false;
    std::optional<std::string> myUserID_;
    std::vector<CallPipeline::ChannelCallAnchor::Candidate> lastCandidates_;
    Support::Generation generation_;
    Support::TaskHandle pendingTask_;
    std::uint64_t currentCall_ = 0;
};

} // namespace CorvelleApp
