// The controller's per-frame work: sense the pointer, keep a docked ghost at its edge, step the
// engine, publish the frame, and move the panel for the recording bar and the perch.
#include <algorithm>
#include <cmath>

#include "CharacterKit/CharacterController.h"
#include "CharacterKit/DrawnFrame.h"
#include "CharacterKit/PerchLayout.h"
#include "CharacterKit/RecordingBarLayout.h"

namespace CharacterKit {

using AppCore::Activity;

namespace {

constexpr double maxStepAwake = 1.0 / 30;
constexpr double maxStepAsleep = 0.1;
constexpr double minStep = 1.0 / 240;
constexpr double subStepsPerSecond = 60;
constexpr double proximityRadius = 230;
constexpr double proximitySpan = 204;
constexpr double gazeSpan = 160;
constexpr double perkThreshold = 0.65;
constexpr double releaseThreshold = 0.35;
constexpr double peekOutAtRest = 0.28;
constexpr double peekOutRange = 0.72;
constexpr double slideDeadZone = 0.25;
constexpr double perchEngaged = 0.002;
constexpr double sceneComplete = 0.999;
constexpr double sceneRise = 28;
constexpr double perchFollowRate = 13;
constexpr double perchFollowSnap = 0.5;
constexpr double notificationStep = 1;

double clampInto(double value, double low, double high)
{
    return std::min(std::max(value, low), high);
}

// One display frame of `frameDt` seconds, in the sub-steps a tick of that length takes.
CharacterFrame stepFrame(CharacterEngine& engine, const EngineInputs& inputs, double frameDt)
{
    const int n = std::max(1, static_cast<int>(std::ceil(frameDt * subStepsPerSecond)));
    const double subDt = frameDt / n;
    CharacterFrame frame = engine.step(inputs, subDt);
    for (int i = 1; i < n; ++i)
        frame = engine.step(inputs, subDt);
    return frame;
}

} // namespace

void CharacterController::step(double timestamp)
{
    // 1. Time. After a rest the frames skipped come first; this tick is the last frame of it.
    if (restFrames_ > 0) {
        const double frames = std::round((timestamp - lastTS_) / restFrameDt_) - 1;
        catchUp(static_cast<int>(clampInto(frames, 0, restFrames_ - 1)));
    }
    const TickStep tick = tickStep(timestamp - lastTS_, isAsleep());
    const double dt = tick.dt;
    lastTS_ = timestamp;

    // 2. Where.
    if (!panel_)
        return;
    std::optional<Screen> screen = panel_->screen();
    if (!screen)
        screen = pointerScreen();
    if (!screen)
        return;
    const Rect panelRect = panel_->frame();

    // 3. Pointer.
    const Point m = desktop_.screens->pointerLocation();
    const PointerSense sense = sensePointer(m, { panelRect.midX(), panelRect.midY() });
    const double proximity = sense.proximity;
    const double speed = std::hypot(m.x - lastMouse_.x, m.y - lastMouse_.y) / dt;
    lastMouse_ = m;

    // 4. Perk on approach, with hysteresis.
    if (proximity > perkThreshold) {
        if (!cursorWasNear_ && docked_ && !dragging_ && s_.activity == Activity::peeking)
            start(OneShotKind::perkUp);
        cursorWasNear_ = true;
    } else if (proximity < releaseThreshold) {
        cursorWasNear_ = false;
    }

    // 5. The frame of the previous tick.
    const CharacterFrame& f0 = frame_;
    const bool perchBusy = perchActive_ || f0.perchProgress > perchEngaged;

    // 6. Horizontal panel speed, and the docked slide that follows the engine's peek.
    double v = 0;
    if (dragging_) {
        v = (panelRect.minX() - lastPanelX_) / dt;
        lastPanelX_ = panelRect.minX();
    } else if (docked_ && !f0.sceneActive && !perchBusy) {
        const double q = f0.peek < 0 ? peekOutAtRest : peekOutRange * std::min(f0.peek, 1.0) + peekOutAtRest;
        const double targetX = edge_ == ScreenEdge::right ? screen->frame.maxX() - q * size_.width
                                                          : screen->frame.minX() - (1 - q) * size_.width;
        if (std::abs(targetX - lastPanelX_) > slideDeadZone) {
            movePanel(Rect({ targetX, panelRect.minY() }, panelRect.size), false);
            v = (targetX - lastPanelX_) / dt;
            lastPanelX_ = targetX;
        }
    } else {
        lastPanelX_ = panelRect.minX();
    }

    // 7. Inputs, from scratch.
    EngineInputs inputs;
    inputs.proximity = proximity;
    inputs.cursorGaze = sense.gaze;
    inputs.cursorSpeed = speed;
    inputs.dragging = dragging_;
    inputs.dragVelX = v;
    inputs.docked = docked_ && !perchActive_;
    inputs.edgeSide = edge_ == ScreenEdge::right ? EdgeSide::right : EdgeSide::left;
    inputs.reducedMotion = reducedMotion();
    inputs.perched = perchActive_;
    inputs.chatTyping = chatTyping_;
    inputs.recordingSeconds = recordingSeconds_;
    inputs.recordingPaused = recordingPaused_;
    inputs.deliveredLabel = deliveredLabel;
    inputs.discretion = discretion;
    inputs.lidHeaviness = lidHeaviness;
    inputs.dailyMood = dailyMood;
    inputs.pendingGlow = pendingGlow_;
    inputs.state = s_;

    // 8. Engine, in equal sub-steps of at most 1/60 s.
    const int n = tick.subSteps;
    const double subDt = dt / n;
    CharacterFrame next = engine_.step(inputs, subDt);
    for (int i = 1; i < n; ++i)
        next = engine_.step(inputs, subDt);

    // 9. Publish only a changed frame.
    if (!(next == frame_)) {
        frame_ = next;
        framePublisher_.set(frame_);
    }

    // 10. The complete recording bar takes every click inside the panel.
    panel_->setClaimsWholeBounds(s_.activity == Activity::recording && frame_.sceneProgress >= sceneComplete);

    // 11.
    updateRecordingScene(*screen);
    updatePerch(dt);
    updateWindowLevel();

    // 12. The frames that would show the same picture are not ticked.
    planRest(inputs, dt, speed);
}

int CharacterController::framesUntilNextPicture(
    CharacterEngine engine, const EngineInputs& inputs, double frameDt, const CharacterFrame& shown, int limit)
{
    const CharacterFrame picture = drawnFrame(shown);
    for (int frame = 1; frame < limit; ++frame) {
        if (!(drawnFrame(stepFrame(engine, inputs, frameDt)) == picture))
            return frame;
    }
    return std::max(limit, 1);
}

void CharacterController::planRest(const EngineInputs& inputs, double dt, double pointerSpeed)
{
    // Whatever moves the panel, or a pointer that moves, is followed on every frame; so is a spring
    // on its way or a gesture, which change the picture nearly every frame anyway.
    if (!linkActive_ || !panel_ || dragging_ || perchActive_ || prePerchFrame_ || sceneAnchor_ || frame_.sceneActive
        || pointerSpeed != 0 || !engine_.isSettled())
        return;
    const int limit = static_cast<int>(std::floor(longestRest / dt));
    const int frames = framesUntilNextPicture(engine_, inputs, dt, frame_, limit);
    if (frames > 1 && desktop_.ticker->rest(frames)) {
        restFrames_ = frames;
        restFrameDt_ = dt;
        restInputs_ = inputs;
    }
}

void CharacterController::catchUp(int frames)
{
    restFrames_ = 0;
    for (int i = 0; i < frames; ++i)
        stepFrame(engine_, restInputs_, restFrameDt_);
    lastTS_ += frames * restFrameDt_;
}

void CharacterController::endRest()
{
    if (restFrames_ == 0)
        return;
    const double now = desktop_.ticker->wake();
    const double frames = std::floor((now - lastTS_) / restFrameDt_);
    catchUp(static_cast<int>(clampInto(frames, 0, restFrames_ - 1)));
}

CharacterController::TickStep CharacterController::tickStep(double elapsed, bool asleep)
{
    const double maxDt = asleep ? maxStepAsleep : maxStepAwake;
    // A stalled main thread, a clock that went backwards or the first tick after a show all come
    // out as one bounded step (std::max and std::min keep their first argument against NaN).
    const double dt = std::min(maxDt, std::max(elapsed, minStep));
    const int subSteps = std::max(1, static_cast<int>(std::ceil(dt * subStepsPerSecond)));
    return { dt, subSteps };
}

CharacterController::PointerSense CharacterController::sensePointer(Point pointer, Point ghostCentre)
{
    const double dx = pointer.x - ghostCentre.x;
    const double dy = pointer.y - ghostCentre.y;
    PointerSense sense;
    sense.proximity = clampInto((proximityRadius - std::sqrt(dx * dx + dy * dy)) / proximitySpan, 0, 1);
    sense.gaze = { clampInto(dx / gazeSpan, -1, 1), clampInto(dy / -gazeSpan, -1, 1) };
    return sense;
}

Rect CharacterController::recordingSceneFrame(Point anchor, double progress, Size ghostSize,
    const RecordingBarLayout& layout, const Rect& vis, bool reducedMotion)
{
    const double w = layout.panelSize.width;
    const double h = layout.panelSize.height;
    const double h0 = ghostSize.height;
    const double p = clampInto(progress, 0, 1);
    const double rise = reducedMotion ? 0 : sceneRise * p;
    double y = anchor.y + rise;
    const double cx = clampInto(anchor.x, vis.minX() + w / 2, vis.maxX() - w / 2);
    double x = anchor.x + p * (cx - anchor.x) - w / 2;
    double height = 0;
    if (p >= sceneComplete) {
        x = clampInto(x, vis.minX(), vis.maxX() - w);
        height = h;
    } else {
        height = h0 + p * (h - h0);
    }
    y = clampInto(y, vis.minY(), vis.maxY() - height);
    return Rect(x, y, w, height);
}

void CharacterController::movePanel(const Rect& rect, bool display)
{
    if (!panel_)
        return;
    panel_->setFrame(rect, display);
    if (!lastFiredPanelOrigin_
        || std::hypot(rect.origin.x - lastFiredPanelOrigin_->x, rect.origin.y - lastFiredPanelOrigin_->y)
            >= notificationStep) {
        lastFiredPanelOrigin_ = rect.origin;
        if (onPanelFrameChanged)
            onPanelFrameChanged(rect);
    }
}

void CharacterController::updateRecordingScene(const Screen& screen)
{
    const Rect& vis = screen.visibleFrame;
    const CharacterFrame& f = frame_;
    if (!f.sceneActive) {
        if (sceneAnchor_) {
            const double x = sceneAnchor_->x - size_.width / 2;
            const double y = clampInto(sceneAnchor_->y, vis.minY(), vis.maxY() - size_.height);
            movePanel(Rect({ x, y }, size_), false);
            lastPanelX_ = x;
            sceneAnchor_.reset();
        }
        return;
    }
    const Rect current = panel_->frame();
    if (!sceneAnchor_)
        sceneAnchor_ = Point { current.midX(), current.minY() };
    if (dragging_)
        return;
    const Rect target = recordingSceneFrame(*sceneAnchor_, frame_.sceneProgress, size_,
        RecordingBarLayout::forElapsed(recordingSeconds_), vis, reducedMotion());
    if (!(current == target)) {
        movePanel(target, false);
        lastPanelX_ = target.minX();
    }
}

void CharacterController::updatePerch(double dt)
{
    const CharacterFrame& f = frame_;
    if (!prePerchFrame_ || f.sceneActive)
        return;
    const Rect current = panel_->frame();
    if (f.perchProgress <= perchEngaged) {
        if (!perchActive_) {
            if (!(current == *prePerchFrame_))
                movePanel(*prePerchFrame_, false);
            lastPanelX_ = panel_->frame().minX();
            perchChatPanel_.reset();
            prePerchFrame_.reset();
            perchFollowOrigin_.reset();
        }
        return;
    }
    if (dragging_)
        return;
    const auto target = perchTargetFrame();
    if (!target)
        return;
    if (f.perchProgress < sceneComplete) {
        perchFollowOrigin_.reset();
        const Rect travel = PerchLayout::travelFrame(*prePerchFrame_, *target, f.perchProgress, reducedMotion());
        if (!(current == travel)) {
            movePanel(travel, false);
            lastPanelX_ = travel.minX();
        }
        return;
    }
    Point o = perchFollowOrigin_.value_or(current.origin);
    if (reducedMotion()) {
        o = target->origin;
    } else {
        const double k = clampInto(perchFollowRate * dt, 0, 1);
        o.x += k * (target->origin.x - o.x);
        o.y += k * (target->origin.y - o.y);
        if (std::abs(o.x - target->origin.x) < perchFollowSnap && std::abs(o.y - target->origin.y) < perchFollowSnap)
            o = target->origin;
    }
    if (perchFollowOrigin_ && *perchFollowOrigin_ == o)
        return;
    perchFollowOrigin_ = o;
    movePanel(Rect(o, target->size), false);
    lastPanelX_ = o.x;
}

void CharacterController::updateWindowLevel()
{
    const CharacterFrame& f = frame_;
    int level = GhostPanel::statusBarLevel;
    if (callPanelRect_)
        level = GhostPanel::belowFloatingLevel;
    else if ((perchActive_ || f.perchProgress > perchEngaged) && !f.sceneActive)
        level = GhostPanel::belowFloatingLevel;
    if (panel_->level() != level)
        panel_->setLevel(level);
}

} // namespace CharacterKit
