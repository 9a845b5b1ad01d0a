#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "AppCore/CharacterState.h"
#include "AppCore/DailyMood.h"
#include "CharacterKit/CharacterEngine.h"
#include "CharacterKit/CharacterFrame.h"
#include "CharacterKit/GhostDesktop.h"
#include "CharacterKit/OneShot.h"
#include "CharacterKit/RecordingBarLayout.h"
#include "CharacterKit/ReducedMotionSource.h"
#include "CharacterKit/ResolvedSkinStyle.h"
#include "CharacterKit/SharedText.h"
#include "Support/Observable.h"

namespace CharacterKit {

// The two edges the ghost docks at.
enum class ScreenEdge {
    left,
    right,
};

// Rate limit and rotation of the reactions to a poke.
struct PokeGate {
    std::int64_t counter = 0; // reactions given
    std::optional<double> lastPokeClock; // wall-clock seconds of the last reaction
    double cooldown = 10; // seconds between two reactions

    // The next reaction of `mood`'s list, or none within the cooldown (then nothing changes).
    // The counter is shared by all moods.
    std::optional<OneShotKind> react(AppCore::DailyMood mood, double now);

    bool operator==(const PokeGate&) const = default;
};

// The floating ghost: its panel on the desktop, the engine that moves it, the state and
// triggers the character state hub sends it, the perch on the assistant's chat panel, the mouse,
// and where it is, so that everything shown beside it can be placed.
//
// Main thread only: the application calls it there, and the desktop's ticker, timers and mouse
// callbacks arrive there. Held by a shared pointer; every callback it hands out holds it weakly
// and does nothing once it is gone.
class CharacterController final : public AppCore::CharacterRendering,
                                  public std::enable_shared_from_this<CharacterController> {
public:
    using WallClock = std::function<double()>; // monotonic media time, seconds
    using QuickMenuProvider = std::function<std::shared_ptr<QuickMenu>()>;

    static constexpr std::uint64_t engineSeed = 0x9E3779B97F4A7C15ULL;
    static constexpr FrameRateRange awakeFrameRates { 80, 120, 120 };
    static constexpr FrameRateRange asleepFrameRates { 10, 15, 12 };

    // Creates no window and starts nothing. `wallClock` times pokes and drags. Without a
    // source, one without override is made on the desktop's setting and main queue. Throws
    // std::invalid_argument when a part of the desktop or the clock is missing.
    static std::shared_ptr<CharacterController> create(
        GhostDesktop desktop, WallClock wallClock, std::shared_ptr<ReducedMotionSource> reducedMotionSource = nullptr);

    CharacterController(const CharacterController&) = delete;
    CharacterController& operator=(const CharacterController&) = delete;
    ~CharacterController() override;

    // Lifecycle.
    // Puts the ghost on the screen under the pointer, 0.34 of its width beyond its edge, and
    // starts the ticker; false when there is no screen. A panel still shown is hidden first.
    bool show(Size size);
    // Stops the ticker and a pending double click and closes the panel. The pose, the edge, the
    // docking and the perch survive for the next show.
    void hide();
    bool isShown() const { return panel_ != nullptr; }

    // State intake.
    void render(const AppCore::CharacterState& state) override;
    void fire(const AppCore::CharacterTrigger& trigger) override;
    // A reaction of the day's mood, at most one per cooldown.
    void poke();

    // Settings from the application; the next tick passes them to the engine.
    void setCallRecordingActive(bool active)
    {
        endRest();
        callRecordingActive_ = active;
    }
    // A negative count is stored as 0.
    void setRecordingSeconds(std::int64_t seconds)
    {
        endRest();
        recordingSeconds_ = seconds < 0 ? 0 : seconds;
    }
    void setRecordingPaused(bool paused)
    {
        endRest();
        recordingPaused_ = paused;
    }
    // The glow of a ceremony waiting, and the chat's typing look: shown from the next frame, a
    // rest or not.
    void setPendingGlow(bool on)
    {
        if (on != pendingGlow_) {
            endRest();
            pendingGlow_ = on;
        }
    }
    bool pendingGlow() const { return pendingGlow_; }
    void setChatTyping(bool typing)
    {
        if (typing != chatTyping_) {
            endRest();
            chatTyping_ = typing;
        }
    }
    // The frame of the expanded live-call panel; none while it is collapsed or closed.
    void setCallPanelRect(std::optional<Rect> rect)
    {
        endRest();
        callPanelRect_ = rect;
    }
    // Stores the style and redraws the shown ghost in it.
    void setSkin(const ResolvedSkinStyle& skin);

    // Perch on the assistant's chat panel.
    void beginPerch(const Rect& chatPanel);
    // Ignored unless perching and `isUsablePerchRect`.
    void perchTargetMoved(const Rect& chatPanel);
    // The ghost flies home; the frame loop clears the perch once the engine has let go.
    void endPerch()
    {
        endRest();
        perchActive_ = false;
    }
    bool isPerched() const { return perchActive_; }
    // Finite, wider and taller than 1 point, and on at least one screen.
    bool isUsablePerchRect(const Rect& rect) const;

    // Queries.
    std::optional<Rect> panelFrame() const;
    // True when the edge is the right one, docked at the moment or not.
    bool isDockedRight() const { return edge_ == ScreenEdge::right; }
    const CharacterFrame& frame() const { return frame_; }
    // Told each frame that differs from the one before.
    Support::Observable<CharacterFrame>& framePublisher() { return framePublisher_; }

    // The frame loop: one display frame at `timestamp` (media seconds). While the ghost rests
    // (docked, nothing dragged, perched or in a scene, every spring settled, the pointer still),
    // the ticker is asked to skip the frames whose picture would be the same as the one shown, up
    // to `longestRest`; the frame after a rest goes through the skipped frames on the inputs they
    // would have had, so the ghost moves as it would have on every frame.
    void step(double timestamp);

    // The pieces of a tick that depend on nothing but their arguments.
    struct TickStep {
        double dt = 0; // the elapsed time, bounded
        int subSteps = 1; // equal engine steps of dt / subSteps, at most 1/60 s each
    };
    // `elapsed` bounded to 1/240 ... 1/30 s (0.1 s while asleep; anything not a number counts
    // as the upper bound), cut into sub-steps.
    static TickStep tickStep(double elapsed, bool asleep);
    // The longest rest of the ticker, in seconds: a rest ends early only for the pointer and the
    // controller's own entry points, so the read-write properties below and a change of the
    // desktop's reduce-motion setting wait at most this long.
    static constexpr double longestRest = 0.5;
    // The display frames, ticked every `frameDt` seconds (cut into sub-steps as `tickStep` does),
    // until `engine` on unchanged `inputs` gives a frame drawn otherwise than `shown`
    // (drawnFrame): 1 when the next frame does, `limit` when none of the next `limit` does.
    // `engine` is a copy; the controller's is not touched.
    static int framesUntilNextPicture(
        CharacterEngine engine, const EngineInputs& inputs, double frameDt, const CharacterFrame& shown, int limit);
    struct PointerSense {
        double proximity = 0; // 1 at the ghost's centre, 0 from 230 points away
        Size gaze; // -1...1; height negative with the pointer above the ghost
    };
    static PointerSense sensePointer(Point pointer, Point ghostCentre);
    // The panel's frame at `progress` of the recording-bar scene grown out of `anchor` (the
    // ghost's foot point), kept inside `visibleFrame`.
    static Rect recordingSceneFrame(Point anchor, double progress, Size ghostSize, const RecordingBarLayout& layout,
        const Rect& visibleFrame, bool reducedMotion);
    // Sets the panel's frame and reports a move of 1 point or more to `onPanelFrameChanged`.
    void movePanel(const Rect& rect, bool display);
    // The first screen holding the pointer, else the main screen, else the first screen.
    std::optional<Screen> pointerScreen() const;
    // `rect` kept 8 points inside the screen: horizontally within its frame, vertically within
    // its visible frame.
    static Rect clampToScreen(const Rect& rect, const Screen& screen);
    std::optional<Rect> perchTargetFrame() const;

    // Mouse entry points (screen coordinates), wired by `show` to the panel's view.
    void mouseDown(Point p);
    void mouseDragged(Point p);
    void mouseUp(Point p, int clickCount);
    void rightMouseDown(const RightClickEvent& event);
    // Runs `onDoubleClick` after the double-click interval unless something cancels it.
    void deferDoubleClick();

    // Read-write properties, read on the next tick (after a rest at the latest, see longestRest)
    // or at the next click.
    double discretion = 1.0;
    double lidHeaviness = 0;
    AppCore::DailyMood dailyMood = AppCore::DailyMood::calm;
    SharedText deliveredLabel;
    QuickMenuProvider quickMenuProvider;
    std::function<void()> onDoubleClick;
    std::function<void()> onTripleClick;
    std::function<void()> onNotesTapped;
    std::function<void()> onStopTapped;
    std::function<bool()> onBarBodyTapped; // true: handled
    std::function<bool()> onHeadTapped; // true: handled
    std::function<void(const Rect&)> onPanelFrameChanged;
    // When set, the wait before a deferred double click instead of the system's interval.
    std::optional<double> doubleClickDeferralForTest;

    // The controller's state, for its tests and the desktop host.
    const AppCore::CharacterState& state() const { return s_; }
    const CharacterEngine& engine() const { return engine_; }
    ScreenEdge edge() const { return edge_; }
    bool docked() const { return docked_; }
    bool dragging() const { return dragging_; }
    bool talkArmed() const { return talkArmed_; }
    Size size() const { return size_; }
    std::int64_t recordingSeconds() const { return recordingSeconds_; }
    bool callRecordingActive() const { return callRecordingActive_; }
    std::optional<Rect> callPanelRect() const { return callPanelRect_; }
    std::optional<Point> sceneAnchor() const { return sceneAnchor_; }
    std::optional<Rect> perchChatPanel() const { return perchChatPanel_; }
    std::optional<Rect> prePerchFrame() const { return prePerchFrame_; }
    std::optional<Point> perchFollowOrigin() const { return perchFollowOrigin_; }
    std::optional<Point> lastFiredPanelOrigin() const { return lastFiredPanelOrigin_; }
    double lastPanelX() const { return lastPanelX_; }
    bool cursorWasNear() const { return cursorWasNear_; }
    bool hasPendingDoubleClick() const { return pendingDouble_ != nullptr; }
    // The display frames of the rest the ticker took after the last tick; 0 while not resting.
    int restFrames() const { return restFrames_; }
    const PokeGate& pokeGate() const { return pokeGate_; }
    const ResolvedSkinStyle& skin() const { return skin_; }
    const ReducedMotionSource& reducedMotionSource() const { return *reducedMotionSource_; }

private:
    CharacterController(GhostDesktop desktop, WallClock wallClock, std::shared_ptr<ReducedMotionSource> source);

    bool isAsleep() const;
    bool reducedMotion() const { return reducedMotionSource_->isReduced(); }
    void start(OneShotKind kind) { engine_.fire(kind); }
    // Ends a rest before anything changes the engine or its inputs: the engine first goes through
    // the frames shown since the rest began, on the inputs it rested on.
    void endRest();
    // Steps the engine `frames` display frames of the rest on the inputs it rested on.
    void catchUp(int frames);
    // At the end of a tick: asks the ticker to rest while the picture stays the same.
    void planRest(const EngineInputs& inputs, double dt, double pointerSpeed);
    void cancelPendingDouble();
    void updateRecordingScene(const Screen& screen);
    void updatePerch(double dt);
    void updateWindowLevel();
    // The click point in the recording bar layout's coordinates.
    Point barPoint(Point p) const;
    // The rect of the ghost's head above the bar, in the layout's coordinates.
    static Rect headRect(const RecordingBarLayout& layout);
    void handleDoubleClick();

    GhostDesktop desktop_;
    WallClock wallClock_;

    CharacterFrame frame_;
    Support::Observable<CharacterFrame> framePublisher_;
    AppCore::CharacterState s_;
    std::shared_ptr<GhostPanel> panel_;
    bool linkActive_ = false;
    Size size_ { 150, 200 };
    ScreenEdge edge_ = ScreenEdge::right;
    bool docked_ = true;
    CharacterEngine engine_ { engineSeed };
    double lastTS_ = 0;
    double lastPanelX_ = 0;
    Point pressStart_;
    Point panelOriginAtPress_;
    bool dragging_ = false;
    bool talkArmed_ = false;
    Point lastDragPoint_;
    double lastDragTime_ = 0;
    Point dragVel_;
    bool cursorWasNear_ = false;
    Point lastMouse_;
    std::shared_ptr<ReducedMotionSource> reducedMotionSource_;
    std::int64_t recordingSeconds_ = 0;
    bool recordingPaused_ = false;
    bool callRecordingActive_ = false;
    PokeGate pokeGate_;
    ResolvedSkinStyle skin_ = ResolvedSkinStyle::classic();
    std::optional<Point> sceneAnchor_;
    std::optional<Rect> callPanelRect_;
    std::unique_ptr<OneShotTimer> pendingDouble_;
    std::optional<Point> lastFiredPanelOrigin_;
    std::optional<Rect> perchChatPanel_;
    bool perchActive_ = false;
    std::optional<Rect> prePerchFrame_;
    std::optional<Point> perchFollowOrigin_;
    // The rest the ticker took: its display frames (0: none), the length of one, and the inputs
    // of the tick that began it.
    bool pendingGlow_ = false;
    bool chatTyping_ = false;
    int restFrames_ = 0;
    double restFrameDt_ = 0;
    EngineInputs restInputs_;
};

} // namespace CharacterKit
