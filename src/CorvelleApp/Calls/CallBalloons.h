#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CallPipeline/SpokenSegment.h"
#include "CorvelleUI/BalloonPanel.h"
#include "CorvelleUI/Panels/AskOfferChipPanel.h"
#include "CorvelleUI/Panels/AskOfferPolicy.h"
#include "CorvelleUI/Panels/CallPromptPanel.h"
#include "CorvelleUI/Panels/RecordConfirmPanel.h"
#include "CorvelleUI/Panels/ShareCardPanels.h"
#include "CorvelleUI/TransientBalloons.h"
#include "Support/Executor.h"

namespace CallCapture {
struct KnownCallApp;
}
namespace CallPipeline {
class LiveTranscript;
}
namespace Store {
class ModeStore;
}

namespace CorvelleApp {

class CompanionPanels;

// The balloons and cards on the road of a call, and the application's rules for them: the call
// prompt when the radar notices a call, the record confirmation of the record action, the
// one-time notes hint, the ask-offer chip of live insights, and the channel share cards. The
// call road calls these; each show is skipped when the ghost has no panel frame. The prompt,
// the confirmation and the chip are members of the one-balloon rule. UI thread only.
class CallBalloons : public std::enable_shared_from_this<CallBalloons> {
public:
    // The installation-wide flag of the notes hint.
    static constexpr const char* notesHintShownKey = "callnotes.hint.shown";

    struct Dependencies {
        // A panel's host, timers and screens: called once for each of the seven panels.
        std::function<CorvelleUI::BalloonPanel::Services()> panelServices;
        // The ghost's panel frame and docking side, read just before each show.
        std::function<std::optional<CorvelleUI::BalloonAnchor>()> anchor;
        // The one-balloon rule (CompanionPanels'), which outlives this.
        CorvelleUI::TransientBalloons* transient = nullptr;
        // Where "radar.mute.<bundle id>" and the notes hint's flag are kept.
        std::shared_ptr<Store::ModeStore> flags;
        std::function<std::string()> ghostName;
        // Where the flags are written (the store blocks); required.
        std::shared_ptr<Support::Executor> executor;
    };

    // What a tap on the ask-offer chip works with: the live-call panel, when the overlay has one,
    // and the companion's chat of the live call.
    struct AskTarget {
        // The overlay is expanded now: the question is spent without a chip.
        bool overlayExpanded = false;
        // Switches the live-call panel to its ask tab and expands the overlay; none without a panel.
        std::function<void()> openAskTab;
        // Sends a prompt to the companion's chat.
        std::function<void(const std::string& prompt)> send;
    };

    static std::shared_ptr<CallBalloons> create(Dependencies dependencies);
    // Beside the ghost of `panels`, with its hosts, its anchor, its one-balloon rule and the
    // companion's name; `panels` must outlive the result.
    static std::shared_ptr<CallBalloons> beside(const std::shared_ptr<CompanionPanels>& panels,
        std::shared_ptr<Store::ModeStore> flags, std::shared_ptr<Support::Executor> executor);

    // The radar found `app` using the microphone: the prompt offers to `record` it, Not now only
    // closes, and Don't ask mutes the radar for that application.
    void callNoticed(const CallCapture::KnownCallApp& app, std::function<void()> record);

    // The record action. With a confirmation on screen it answers it (start or stop at once);
    // otherwise it asks to stop while `recording`, else to start for the application the radar
    // sees now (none: the system audio). `start` and `stop` must check for themselves whether
    // there is still something to start or stop.
    void recordAction(bool recording, const std::optional<std::string>& radarAppName, std::function<void()> start,
        std::function<void()> stop);

    // A call recording started: the prompt and the confirmation close, so does the shared card,
    // and the notes hint shows, once per installation. The ask-offer gate starts again at 0,
    // since the new call's insights number their questions from 1.
    void recordingStarted();
    // A call recording stopped: the confirmation, the notes hint and the chip close.
    void recordingStopped();

    // The live insights published their open-question flag with `token`: a question not offered
    // before brings the chip, unless the overlay is expanded (the question is spent either way).
    void openQuestionPublished(bool openQuestion, std::int64_t token, AskTarget target);

    // The channel-call coordinator's requests: offer to share a recorded call; the call was
    // shared (with the undo action); undoing the share failed.
    void offerShare(const std::string& label, std::function<void()> share);
    void shared(const std::string& label, std::function<void()> undo);
    void undoFailed();

    const std::shared_ptr<CorvelleUI::CallPromptPanel>& callPrompt() const { return callPrompt_; }
    const std::shared_ptr<CorvelleUI::RecordConfirmPanel>& recordConfirm() const { return recordConfirm_; }
    const std::shared_ptr<CorvelleUI::AskOfferChipPanel>& askOfferChip() const { return askOfferChip_; }
    CorvelleUI::NotesHintPanel& notesHint() { return *notesHint_; }
    CorvelleUI::ShareOfferCardPanel& shareOffer() { return *shareOffer_; }
    CorvelleUI::SharedUndoCardPanel& sharedUndo() { return *sharedUndo_; }
    CorvelleUI::UndoFailedPinPanel& undoFailedPin() { return *undoFailedPin_; }
    // Closes the record-for-channel sheet when a recording starts (none: there is no sheet).
    std::function<void()> dismissRecordForChannel;
    // A call with a live session started, and a call recording stopped: the channel call's
    // anchoring (none: no channels).
    std::function<void()> channelCallStarted;
    std::function<void()> channelCallStopped;
    std::function<void(const CallPipeline::LiveTranscript& transcript, double recordedAtWallMs, double seconds,
        const std::string& callID, bool liveTranscriptKept)>
        channelCallFinished;
    // The same moments of a call without a live session, and the end of any call's processing.
    std::function<void()> channelCallStartedWithoutLive;
    std::function<void(const std::string& callID)> channelCallStoppedWithoutLive;
    std::function<void(const std::string& callID, bool saved, const CallPipeline::SpokenTracks& spoken)>
        channelCallProcessed;
    const CorvelleUI::AskOfferPolicy& askOfferPolicy() const { return askOfferPolicy_; }

private:
    explicit CallBalloons(Dependencies dependencies);
    // Sets `key` on the executor; a failure is logged as `failure` and its cause.
    void setFlagOffThread(const std::string& key, const char* failure) const;
    void showRecordConfirm(
        CorvelleUI::RecordConfirmKind kind, const std::optional<std::string>& appName, std::function<void()> primary);

    Dependencies dependencies_;
    std::shared_ptr<CorvelleUI::CallPromptPanel> callPrompt_;
    std::shared_ptr<CorvelleUI::RecordConfirmPanel> recordConfirm_;
    std::shared_ptr<CorvelleUI::AskOfferChipPanel> askOfferChip_;
    std::unique_ptr<CorvelleUI::NotesHintPanel> notesHint_;
    std::unique_ptr<CorvelleUI::ShareOfferCardPanel> shareOffer_;
    std::unique_ptr<CorvelleUI::SharedUndoCardPanel> sharedUndo_;
    std::unique_ptr<CorvelleUI::UndoFailedPinPanel> undoFailedPin_;
    CorvelleUI::AskOfferPolicy askOfferPolicy_;
};

} // namespace CorvelleApp
