#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "CallPipeline/SpokenSegment.h"
#include "CorvelleApp/Channels/ChannelCallCoordinator.h"
#include "CorvelleApp/ShowNotice.h"
#include "CorvelleUI/BalloonPanel.h"
#include "CorvelleUI/Calls/CallRibbonState.h"
#include "CorvelleUI/Channels/ChannelShareTarget.h"
#include "CorvelleUI/Kit/HubPalette.h"
#include "CorvelleUI/Panels/RecordForChannelViewModel.h"

namespace CallPipeline {
class LiveTranscript;
}
namespace ChannelsKit {
class ChannelsService;
class ChannelRealtimeClient;
struct PresenceEntry;
} // namespace ChannelsKit
namespace Store {
class RecordingStore;
}
namespace Support {
class Executor;
class MainQueue;
class MainThreadTimers;
class OneShotTimer;
} // namespace Support
namespace CorvelleUI {
class CallsViewModel;
class ChannelsViewModel;
class RecordForChannelPanel;
} // namespace CorvelleUI

namespace CorvelleApp {

class CallBalloons;
class LiveTranscriptOverlay;

// Recording a call for a team channel. A call with a live session is anchored to its meeting's
// channel session by the one channel-call coordinator, whose ribbon goes to the live-call panel
// and whose ribbon picks come back from it. The ghost menu's "Record for #channel…" opens the
// record-for-channel sheet beside the ghost over the user's channels, with each channel's meeting
// types and members read off the UI thread; its Start closes the sheet and, unless a recording
// runs, starts one and makes a session in the chosen channel, which the coordinator adopts; when
// it cannot be made the call stays on this computer and the ghost says so. Made after the
// channels, only when accounts exist. UI thread only.
class ChannelCallsArea : public std::enable_shared_from_this<ChannelCallsArea> {
public:
    struct Dependencies {
        std::shared_ptr<ChannelsKit::ChannelsService> service;
        // The hub's channel list: the channels offered and the signed-in identity.
        std::shared_ptr<CorvelleUI::ChannelsViewModel> channels;
        CorvelleUI::BalloonPanel::Services panelServices;
        // The ghost's panel frame and docking side; none: the sheet is not shown.
        std::function<std::optional<CorvelleUI::BalloonAnchor>()> anchor;
        // The hub's palette now.
        std::function<CorvelleUI::HubPalette()> palette;
        std::function<bool()> isRecording;
        std::function<void()> startRecording;
        // The live-call panel's ribbon (none hides it).
        std::function<void(const std::optional<CorvelleUI::CallRibbonState>&)> setRibbon;
        // The three cards at the ghost: the share offer, the shared card with its undo, and
        // "Couldn't undo the share.".
        std::function<void(const std::string& label, std::function<void()> share)> offerShare;
        std::function<void(const std::string& label, std::function<void()> undo)> shared;
        std::function<void()> undoFailed;
        // The user's own consent, kept on this computer, to share calls of a channel's meeting type
        // without being asked (thread-safe); none: every call of a meeting is offered.
        std::function<bool(const std::string& channelID, const std::string& meetingTypeID)> sharesWithoutAsking;
        ShowNotice showNotice;
        // The wall clock in epoch milliseconds; the system's when none.
        std::function<double()> nowMs;
        // The channels a call without an anchor may be shared to, and the live-call band's list of
        // them.
        std::function<void(std::vector<CorvelleUI::ChannelShareTarget>)> setAdHocShareTargets;
        // The library, whose saved calls the calls page shares (none: saved calls are not shared).
        std::shared_ptr<Store::RecordingStore> store;
        // The channel pages' relays: a call's analysis choices, and its analysis once shared.
        std::function<void(const std::string& channelID, const std::string& sessionID,
            const std::optional<std::string>& visibility, const std::optional<std::vector<std::string>>& viewers,
            const std::optional<std::string>& subject)>
            analysisOverride;
        std::function<void(const std::string& channelID, const std::string& sessionID)> requestAnalysis;
        // A realtime client for one call's presence (none: presence is not joined).
        std::function<std::shared_ptr<ChannelsKit::ChannelRealtimeClient>()> makePresenceClient;
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::MainQueue> mainQueue;
        // The UI thread's timers, for joining a call's presence again after its client gave up
        // (none: it stays down for the rest of the call).
        std::shared_ptr<Support::MainThreadTimers> timers;
    };

    static std::shared_ptr<ChannelCallsArea> create(Dependencies dependencies);
    ~ChannelCallsArea();
    ChannelCallsArea(const ChannelCallsArea&) = delete;
    ChannelCallsArea& operator=(const ChannelCallsArea&) = delete;

    // Hooks the area into the calls: the call road's balloons tell it each call's moments, the
    // calls page shares saved calls through it, and the live-call panel's ribbon and band
    // (`live`, none without the panel) pick through it. Each hook holds the area weakly.
    void attachToCalls(CallBalloons& balloons, CorvelleUI::CallsViewModel& page, LiveTranscriptOverlay* live);

    // The user has channels: the ghost menu shows "Record for #channel…".
    bool hasChannels() const;
    // Builds the sheet's model, loads the first channel, then shows the sheet at the ghost in the
    // hub's palette.
    void openRecordForChannel();
    // Closes the sheet (a recording started by another road, or Cancel).
    void dismissRecordForChannel();
    // The sheet's Start: the sheet closes, and a recording starts unless one runs.
    void startForChannel(const CorvelleUI::RecordForChannelChoice& choice);
    // The call road's moments: a call with a live session started; a recording stopped (the
    // anchor's snapshot is taken); the live session finished, and the user's side goes to the
    // session beside the call's own processing. A live transcript the processing does not keep
    // (live transcription refused, or too thin to stand for the call) is not the side: the side
    // goes once the tracks are transcribed, with their segments (`callProcessed`).
    void callStarted();
    void callStopped();
    void liveCallFinished(const CallPipeline::LiveTranscript& transcript, double recordedAtWallMs, double seconds,
        const std::string& callID, bool liveTranscriptKept);
    // The ribbon's pick: a meeting id, or empty for "Not this meeting?".
    void ribbonPicked(const std::string& meetingID);
    // The band's "Share to #channel" during a call without an anchor: a session is made in that
    // channel (with that meeting type, when one is given) and the call anchored to it.
    void adHocShare(const std::string& channelID, const std::optional<std::string>& meetingTypeID);
    // The channels with the meeting types read so far, for the calls page and the live-call band;
    // starts the reads of channels whose types were never asked (or whose read failed over a
    // minute ago), which later calls show.
    std::vector<CorvelleUI::ChannelShareTarget> channelShareTargets();
    void prefetchChannelTypes(const std::vector<ChannelsKit::Channel>& channels);
    // A call's presence whose client gave up (its reconnects all failed) joins again after this
    // long, for as long as the call lasts; the ribbon shows no one meanwhile.
    static constexpr double presenceRetrySeconds = 15;
    // A failed read of a channel's types is asked again at most this often.
    static constexpr double typeRetryMs = 60'000;
    const std::map<std::string, std::vector<ChannelsKit::MeetingType>>& cachedMeetingTypes() const
    {
        return meetingTypeCache_;
    }

    // The calls page's share of a saved call: a new session in the channel, or the offered one.
    // Both run off the UI thread and need the library.
    void shareSavedCall(
        const std::string& callID, const std::string& channelID, const std::optional<std::string>& meetingTypeID);
    void addSavedCallToSession(
        const std::string& callID, const std::string& sessionID, const std::optional<std::string>& meetingTypeID);
    // A recording without a live session started or stopped: the call may still be the chosen
    // channel's (the sheet's Start), and is offered to its session once processed.
    void callStartedWithoutLiveSession();
    void callStoppedWithoutLiveSession(const std::string& callID);
    // A call's processing ended; `saved` when its recap stands, with what its tracks said when
    // they were transcribed.
    void callProcessed(const std::string& callID, bool saved, const CallPipeline::SpokenTracks& spoken);

    // A presence entry as a ribbon dot: its "uid", else its key; its "name", else "Someone".
    static CorvelleUI::CallRibbonState::PresenceDot presenceDot(const ChannelsKit::PresenceEntry& entry);
    // The name a member is shown under: the signed-in address up to its "@", else "Someone".
    static std::string displayName(const std::optional<std::string>& email);
    // What the ghost says when the chosen channel's session cannot be made.
    static std::string unreachableText(const std::string& channelName);

    const std::shared_ptr<ChannelCallCoordinator>& coordinator() const { return coordinator_; }

    const std::shared_ptr<CorvelleUI::RecordForChannelPanel>& recordForChannelPanel() const { return panel_; }
    // The choice of the last Start, kept for the call it started.
    const std::optional<CorvelleUI::RecordForChannelChoice>& pendingChoice() const { return pendingChoice_; }

private:
    explicit ChannelCallsArea(Dependencies dependencies);

    Dependencies dependencies_;
    // Makes the session of an explicit choice and anchors the current call to it; the band's
    // share (`fetchTypeID`, its type read from the channel) carries no analysis choices.
    enum class Overrides { none, fromChoice };
    void makeExplicitSession(const CorvelleUI::RecordForChannelChoice& choice, Overrides overrides,
        std::optional<std::string> fetchTypeID = std::nullopt);
    void subscribePresence(const std::string& sessionID, const std::string& presenceKey);
    void unsubscribePresence();
    void retryPresenceLater(
        const std::weak_ptr<ChannelsKit::ChannelRealtimeClient>& client, const std::string& sessionID);

    std::shared_ptr<CorvelleUI::RecordForChannelPanel> panel_;
    std::shared_ptr<ChannelCallCoordinator> coordinator_;
    std::optional<CorvelleUI::RecordForChannelChoice> pendingChoice_;
    // The snapshot of the call that stopped last, until its live session has finished.
    std::optional<ChannelCallCoordinator::FinalizeSnapshot> stoppedSnapshot_;
    // Calls recorded for a channel without a live session, by call id, until processed.
    std::map<std::string, ChannelCallCoordinator::FinalizeSnapshot> savedCallSnapshots_;
    // Live calls whose side waits for their tracks' transcription, by call id.
    struct TrackSide {
        ChannelCallCoordinator::FinalizeSnapshot snapshot;
        double recordedAtWallMs = 0;
        double seconds = 0;
    };
    std::map<std::string, TrackSide> trackSides_;
    ChannelCallCoordinator::CallSide sideAt(double recordedAtWallMs, double seconds) const;
    void offerSavedCall(
        const std::string& callID, const ChannelCallCoordinator::FinalizeSnapshot& snapshot, const std::string& label);
    // The meeting types per channel, as read and as share types, and when each channel's read
    // was last asked (with whether it failed).
    struct TypeRead {
        double askedAtMs = 0;
        bool failed = false;
    };
    std::map<std::string, std::vector<ChannelsKit::MeetingType>> meetingTypeCache_;
    std::map<std::string, std::vector<CorvelleUI::ChannelShareType>> shareTypeCache_;
    std::map<std::string, TypeRead> typeReads_;
    double nowMs() const;
    // The one presence connection of the anchored call (CallPresenceHolder): replaced at each
    // subscription, stopped when the call leaves its session.
    std::shared_ptr<ChannelsKit::ChannelRealtimeClient> presence_;
    std::unique_ptr<Support::OneShotTimer> presenceRetry_;
    // The live-call band lists channels to share to (cleared once the call has its session).
    bool adHocOffered_ = false;
    void setAdHocTargets(std::vector<CorvelleUI::ChannelShareTarget> targets);
};

} // namespace CorvelleApp
