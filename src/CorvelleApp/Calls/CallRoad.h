#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "CallCapture/CallRadar.h"
#include "CallCapture/CallRecorder.h"
#include "CallCapture/KnownCallApps.h"
#include "CallCapture/MicSilenceDetector.h"
#include "CallCapture/RadarPolicy.h"
#include "CallCapture/SystemAudioWatchdog.h"
#include "CallPipeline/CallProcessor.h"
#include "CallPipeline/LiveCallSession.h"
#include "CallPipeline/LiveInsightsEngine.h"
#include "CorvelleUI/Calls/CallsViewModel.h"
#include "CorvelleUI/Calls/LiveCallPanelState.h"
#include "Support/AsyncFlow.h"
#include "Support/Date.h"
#include "Support/Subscription.h"

class QObject;

namespace CorvelleUI {
class LiveNoteModel;
class LiveTranscriptListModel;
} // namespace CorvelleUI
namespace CorvelleApp {
class LiveTranscriptOverlay;
} // namespace CorvelleApp
namespace CallCapture {
class AudioProcessScanning;
class SystemAudioTapping;
} // namespace CallCapture
namespace Store {
class ModeStore;
class RecordingStore;
} // namespace Store

namespace CorvelleApp {

// The road of a call through the application: the one record toggle, the start (the tap's
// scope, the recorder, the row at start, the call notepad), the call clock and pause, the
// record confirmations, the radar's prompt and preferences, the stop, and after-call
// processing with its status texts, retry and re-analysis; and the call edits (notes, lens,
// live notes, moments), each saved by read-before-write on the road's store lane. Without a live session every call
// takes notes in the call notepad and is transcribed from its tracks.
//
// UI thread only; everything handed out holds the road weakly.
class CallRoad : public std::enable_shared_from_this<CallRoad> {
public:
    // What the user asked to open during or around a call.
    enum class SurfaceRequest { notesTap, assistantHotkey, tripleClick, talkMenu, barTap, callStart };

    static constexpr const char* grantedFlag = "calls.permission.granted";
    static constexpr const char* deniedFlag = "calls.permission.denied";
    static constexpr const char* autoOpenDisabledFlag = "callnotes.autoopen.disabled";

    // The call notepad (the notes panel at the ghost used when there is no live-call panel).
    struct Notepad {
        std::function<void()> flushSave;
        std::function<void(std::function<void(const std::string& text)> onSave)> bindSave;
        std::function<void(const std::string& text)> setText;
        std::function<void()> close;
        std::function<void()> showAtGhost;
    };

    // The companion's side of a call: its balloons, its recording bar and its reactions. Each
    // may be empty.
    struct Surfaces {
        // The call prompt, the record confirmation and the record-for-channel panel close.
        std::function<void()> dismissCallBalloons;
        // The record confirmation, the notes hint and the ask chip close (the stop).
        std::function<void()> recordingStopped;
        // The record action's confirmation (CallBalloons::recordAction).
        std::function<void(bool recording, const std::optional<std::string>& radarAppName, std::function<void()> start,
            std::function<void()> stop)>
            recordAction;
        // The stop confirmation, whatever is on screen.
        std::function<void(std::function<void()> stop)> showStopConfirmation;
        // The radar's prompt (CallBalloons::callNoticed) and its dismissal.
        std::function<void(const CallCapture::KnownCallApp& app, std::function<void()> record)> callNoticed;
        std::function<void()> dismissCallPrompt;
        // The ghost's recording bar and the hub's call claim.
        std::function<void(bool active)> setCallActive;
        std::function<void(int seconds)> setBarSeconds;
        std::function<void(bool paused)> setBarPaused;
        // The ghost shows it needs the user (a failed start).
        std::function<void()> needsYou;
        // A social take of the ghost ("perkUp", "meetingEnd").
        std::function<void(const std::string& take)> fire;
        std::function<void(const std::string& text, const std::string& symbol)> guardianNotice;
        // Whether the ghost is on screen with a frame a balloon can hang from. Empty counts as
        // on screen.
        std::function<bool()> ghostOnScreen;
        // The assistant overlay (talk menu, chord, triple click without a live call).
        std::function<void()> toggleAssistant;
        std::function<void()> openAssistant;
        std::function<void()> refreshAssistantViews;
        // After a call is done: the hub's pages, and the first-meeting mission.
        std::function<void()> refreshPages;
        std::function<void(bool hadRecap)> recordMeeting;
        // The audio notice at the ghost closes (a guard's recovery, the stop).
        std::function<void()> dismissGuardianNotice;
        // A call edit the library could not save (a full disk): `text`, when not empty, goes to
        // the recovery panel, and then `notice`, when not empty, says in Zib's voice why it is
        // there, as for a dictation take that was not saved.
        std::function<void(const std::string& text, const std::string& notice)> unsaved;
        // A live call started: the notes hint (once per installation), and its open questions
        // counted afresh.
        std::function<void()> liveCallStarted;
        // The live insights published their open-question flag with its token (CallBalloons::
        // openQuestionPublished): `panelExpanded` spends the question without a chip; `openAskTab`
        // switches the live-call panel to its ask tab and expands it.
        std::function<void(bool openQuestion, std::int64_t token, bool panelExpanded, std::function<void()> openAskTab)>
            offerAsk;
        // A live call's session finished: its transcript, the recording's wall-clock start (epoch
        // ms), the tracks' duration, the call's id and whether the processing takes the live
        // transcript (false: the tracks are transcribed), for the channel's hand-off beside the
        // processing.
        std::function<void(const CallPipeline::LiveTranscript& transcript, double recordedAtWallMs, double seconds,
            const std::string& callID, bool liveTranscriptKept)>
            liveCallFinished;
        // A call recording without a live session started, and stopped (its id).
        std::function<void()> callStartedWithoutLive;
        std::function<void(const std::string& callID)> callStoppedWithoutLive;
        // A call's processing ended: `saved` when it finished, false when it failed; `spoken`, what
        // its tracks said when they were transcribed (empty otherwise).
        std::function<void(const std::string& callID, bool saved, const CallPipeline::SpokenTracks& spoken)>
            callProcessed;
    };

    // A call transcribed live: its session (none: live transcription is off or unavailable, read
    // at each call start), the live notes' model and clocks, and the live-call panel. Empty, every
    // call takes its notes in the call notepad.
    struct Live {
        std::function<std::shared_ptr<CallPipeline::LiveCallSession>()> makeSession;
        CallPipeline::LiveInsightsEngine::Summarize summarize;
        std::shared_ptr<Support::Clock> clock;
        std::shared_ptr<Support::MainQueue> mainQueue;
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<LiveTranscriptOverlay> overlay;
        // Rewrites the user's notes (blocks: run on the executor); none when there is no result.
        std::function<std::optional<std::string>(const std::string& notes, std::stop_token stop)> enhanceNotes;
        // The Ask tab's view model for the call; none leaves the tab empty.
        std::function<std::shared_ptr<QObject>()> askViewModel;
        // The spoken language the user chose (its code; none: detected), read at each live start
        // on the UI thread as the live flag is; none hands the transcribers no hint.
        std::function<std::optional<std::string>()> languageHint;
        // The analysis lenses the panel's picker offers, with their ids: read from a cache (must
        // not block, it is asked at every redraw of the picker), which `refreshLenses` reads
        // again off the UI thread at each live start.
        std::function<std::vector<CorvelleUI::LensChoice>()> lenses;
        std::function<void()> refreshLenses;
    };

    struct Dependencies {
        std::shared_ptr<CallCapture::CallRecorder> recorder;
        std::shared_ptr<CallCapture::SystemAudioTapping> tap;
        std::shared_ptr<CallCapture::AudioProcessScanning> scanner;
        // The call application the radar sees now.
        std::function<std::optional<CallCapture::KnownCallApp>()> radarCallApp;
        std::shared_ptr<Store::ModeStore> flags;
        std::shared_ptr<Store::RecordingStore> store;
        std::shared_ptr<CallPipeline::CallProcessor> processor;
        std::shared_ptr<CorvelleUI::CallsViewModel> calls;
        std::filesystem::path callsFolder;
        std::function<Support::Date()> now;
        // Runs `tick` every second on the UI thread until the returned function is called.
        std::function<std::function<void()>(std::function<void()> tick)> everySecond;
        // Whether a dictation take is listening (the radar's preferences).
        std::function<bool()> isDictating;
        Notepad notepad;
        Surfaces surfaces;
        Live live;
        // Where the store reads and writes of retry, re-analysis and the finished call's mission
        // run, and the UI thread their results come back on. None: the live session's.
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::MainQueue> mainQueue;
    };

    static std::shared_ptr<CallRoad> create(Dependencies dependencies);

    // Every record control: stops the running call, or starts one for `app` (none: the
    // application the radar sees).
    void toggleCallRecording(const std::optional<CallCapture::KnownCallApp>& app);
    void startCall(const std::optional<CallCapture::KnownCallApp>& app);
    void stopCall();
    // The quit path: a running recording is stopped so both tracks are complete files; the call
    // stays awaiting processing (its row at start).
    void stopForQuit();
    // Waits (blocks: off the UI thread) until the store writes asked for so far have run.
    std::function<void()> waitForWrites() const;

    // The call clock's tick, pause and resume.
    void callTimerTick();
    void togglePause();
    void endPause();

    // The ghost's double click, the stop confirmation, the menu's and the page's record toggle.
    void handleGhostDoubleClick();
    void showStopConfirmation();
    void toggleRecordingFromMenu();
    std::optional<std::string> currentCallAppName() const;
    bool openCallSurface(SurfaceRequest request);

    // The radar's preferences, its prompt and its call end. `radarPrefs` is the stored settings
    // (`radarSettings`, which reads the store: any thread, may block) with the live state
    // (`radarLiveState`: UI thread, reads no table).
    CallCapture::RadarPrefs radarPrefs() const;
    static CallCapture::RadarPrefs radarSettings(const std::shared_ptr<Store::ModeStore>& flags);
    CallCapture::CallRadar::LiveState radarLiveState() const;
    void handleCallPrompt(const CallCapture::KnownCallApp& app);
    void handleCallEnded();
    // The call notepad was closed while recording: it opens no more by itself.
    void disableCallNotesAutoOpen();

    // The call edits, each by read-before-write off the UI thread, in the order they were made;
    // a refused one goes to the recovery panel with its notice. Notes and lens only for the
    // current call.
    void saveCallNotes(const std::string& text, const std::string& callID);
    void saveCallLens(const std::string& lensID, const std::string& callID);
    void saveLiveNotes(const std::string& text, const std::string& callID);
    // A tap on the ghost's head: true when a call is current.
    bool markCallMoment();

    // After-call processing and the calls page's repair actions.
    void handleCallProgress(const CallPipeline::CallProcessor::Progress& progress, const std::string& callID);
    void retryCallProcessing(const std::string& callID);
    // No lens id analyses the call in the standard way, its stored lens cleared.
    void reanalyzeCall(const std::string& callID, const std::optional<std::string>& lensID);
    void handleReanalyzeProgress(const CallPipeline::CallProcessor::Progress& progress, const std::string& callID);

    bool isRecording() const;
    const std::optional<std::string>& currentCallID() const { return currentCallID_; }
    const std::optional<std::string>& currentCallAppTarget() const { return currentCallAppTarget_; }
    int callSeconds() const { return callSeconds_; }
    bool callPaused() const { return callPaused_; }
    const std::shared_ptr<CorvelleUI::CallsViewModel>& calls() const { return dependencies_.calls; }
    static constexpr const char* micSilentNotice = "I can't hear you \u2014 check your microphone in Settings?";
    static constexpr const char* systemSilentNotice
        = "I can't hear the other side \u2014 check where your audio is playing?";
    // The call edits the library could not save.
    static constexpr const char* callNotesUnsavedNotice = "Zib couldn't save your call notes \u2014 they're in the panel.";
    static constexpr const char* liveNotesUnsavedNotice
        = "Zib couldn't save the call's live notes \u2014 they're in the panel.";
    static constexpr const char* lensUnsavedNotice
        = "Zib couldn't save the lens for this call \u2014 pick it again on the calls page.";
    static constexpr const char* momentUnsavedNotice = "Zib couldn't save that moment \u2014 its time is in the panel.";
    // A track whose file could not be written any more: what was recorded before is kept.
    static constexpr const char* micTrackStoppedNotice
        = "I couldn't keep recording your side \u2014 the disk may be full. What I recorded so far is kept.";
    static constexpr const char* systemTrackStoppedNotice
        = "I couldn't keep recording the other side \u2014 the disk may be full. What I recorded so far is kept.";

    // The levels of a live call's tracks (0 to 32767) at `t` seconds since the call's sinks were
    // installed: the audio guards' input. UI thread.
    void handleMicLevel(double level, double t);
    void handleSystemLevel(double level, double t);

    // The running call's live session; none without one.
    const std::shared_ptr<CallPipeline::LiveCallSession>& liveSession() const { return liveSession_; }

private:
    explicit CallRoad(Dependencies dependencies);
    bool flagSet(const std::string& key) const;
    bool canShowGuardNotice() const;
    // Writes the flag on the road's lane (the store blocks); a failure is logged.
    void setFlag(const std::string& key, bool on);
    void reportStartFailure(std::exception_ptr failure);
    void startAfterCallProcessing(const CallCapture::CallTracks& tracks, const std::string& liveNotesText,
        const std::string& callID, const std::optional<std::string>& appTarget,
        const std::optional<std::string>& liveTranscript = std::nullopt);
    void startLive(std::shared_ptr<CallPipeline::LiveCallSession> session, const std::string& callID);
    // The stop of a live call: the panel's notes and the engine's, then the session finished off
    // the UI thread and its transcript taken when it covers the call.
    void stopLive(const CallCapture::CallTracks& tracks, const std::string& callID,
        const std::optional<std::string>& appTarget, std::optional<double> recordedAtWallMs = std::nullopt);
    // Reads the row (or a placeholder), applies `edit`, saves: on the road's lane, after the
    // edits asked for before. Then `saved` or `saveFailed` on the UI thread while the road lives;
    // `saveFailed` hears of a failed read (a RowUnread) as of a failed save: the edit is not kept
    // either way.
    void editRow(const std::string& callID, const char* member, std::function<void(AppCore::Recording&)> edit,
        std::function<void(CallRoad&, const std::exception&)> saveFailed,
        std::function<void(CallRoad&)> saved = nullptr);
    // Hands an edit that was not saved to the recovery panel with its notice (surfaces.unsaved).
    void keepUnsaved(const std::string& text, const std::string& notice) const;
    std::function<void(const CallPipeline::CallProcessor::Progress&)> progressFor(const std::string& callID);

    Dependencies dependencies_;
    std::optional<std::string> currentCallID_;
    std::optional<std::string> currentCallAppTarget_;
    std::optional<double> currentRecordedAtWallMs_;
    std::function<void()> stopClock_;
    int callSeconds_ = 0;
    bool callPaused_ = false;
    int pauseStartedAtSeconds_ = 0;
    std::optional<Support::Date> pauseStartedAt_;
    bool callNotesSaveFailureLogged_ = false;
    std::shared_ptr<CallPipeline::LiveCallSession> liveSession_;
    std::shared_ptr<CallPipeline::LiveInsightsEngine> liveEngine_;
    std::shared_ptr<CorvelleUI::LiveTranscriptListModel> liveLines_;
    std::shared_ptr<CorvelleUI::LiveNoteModel> liveNote_;
    std::shared_ptr<QObject> liveAsk_;
    std::optional<CallCapture::SystemAudioWatchdog> audioWatchdog_;
    std::optional<CallCapture::MicSilenceDetector> micSilence_;
    // The live insights' open-question flag, followed while the live call runs.
    Support::Subscription openQuestionSub_;
    // The road's store work, one piece at a time in the order asked (the serial lane), and the
    // last piece given to it.
    std::optional<Support::AsyncFlow> storeFlow_;
    Support::TaskHandle lastWrite_;
    // What each call's tracks said, from its transcription until its processing ends.
    std::map<std::string, CallPipeline::SpokenTracks> spokenTracks_;
};

} // namespace CorvelleApp
