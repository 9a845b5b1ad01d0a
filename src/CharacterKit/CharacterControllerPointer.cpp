// The controller's mouse handling: clicks and their counts, the recording bar's buttons, drags,
// docking at a screen edge and the fling.
#include <algorithm>
#include <cmath>

#include "CharacterKit/CharacterController.h"
#include "CharacterKit/RecordingBarLayout.h"

namespace CharacterKit {

using AppCore::Activity;

namespace {

constexpr double dragThreshold = 4;
constexpr double shortestDragInterval = 1.0 / 240;
constexpr double dockZone = 150;
constexpr double flingDivisor = 400;
constexpr double flingLimit = 3;
constexpr double barComplete = 0.999;
constexpr double barRise = 28;
constexpr double headWidth = 40;

// A rect's own edges: the minimum ones inside, the maximum ones outside.
bool inside(const Rect& r, Point p)
{
    return p.x >= r.minX() && p.x < r.maxX() && p.y >= r.minY() && p.y < r.maxY();
}

} // namespace

void CharacterController::mouseDown(Point p)
{
    endRest();
    if (!panel_)
        return;
    pressStart_ = p;
    panelOriginAtPress_ = panel_->frame().origin;
    dragging_ = false;
    talkArmed_ = true;
    lastPanelX_ = panel_->frame().minX();
}

void CharacterController::mouseDragged(Point p)
{
    endRest();
    if (!panel_)
        return;
    const double dx = p.x - pressStart_.x;
    const double dy = p.y - pressStart_.y;
    if (!perchActive_ && !callPanelRect_ && !dragging_
        && (std::abs(dx) > dragThreshold || std::abs(dy) > dragThreshold)) {
        dragging_ = true;
        talkArmed_ = false;
        cancelPendingDouble();
        start(OneShotKind::grip);
        lastDragPoint_ = p;
        lastDragTime_ = wallClock_();
        dragVel_ = {};
    }
    if (!dragging_)
        return;
    const double now = wallClock_();
    const double interval = std::max(now - lastDragTime_, shortestDragInterval);
    dragVel_ = { (p.x - lastDragPoint_.x) / interval, (p.y - lastDragPoint_.y) / interval };
    lastDragPoint_ = p;
    lastDragTime_ = now;
    const Rect current = panel_->frame();
    Point origin { panelOriginAtPress_.x + dx, panelOriginAtPress_.y + dy };
    if (auto screen = panel_->screen()) {
        const Rect& v = screen->visibleFrame;
        origin.y = std::min(std::max(origin.y, v.minY()), v.maxY() - current.height());
    }
    movePanel(Rect(origin, current.size), false);
}

Rect CharacterController::headRect(const RecordingBarLayout& layout)
{
    return Rect(layout.barRect.midX() - headWidth / 2, layout.barRect.maxY(), headWidth, layout.headPeek);
}

Point CharacterController::barPoint(Point p) const
{
    const Rect panelRect = panel_->frame();
    const double localX = p.x - panelRect.minX();
    const double localY = p.y - panelRect.minY();
    const auto layout = RecordingBarLayout::forElapsed(recordingSeconds_);
    const double scale = std::max(
        std::min(panelRect.width() / layout.panelSize.width, panelRect.height() / layout.panelSize.height), 0.0001);
    const double rise = reducedMotion() ? 0 : (1 - std::clamp(frame_.sceneProgress, 0.0, 1.0)) * barRise;
    return { layout.panelSize.width / 2 + (localX - panelRect.width() / 2) / scale, localY / scale - rise };
}

void CharacterController::handleDoubleClick()
{
    if (!onTripleClick) {
        if (onDoubleClick)
            onDoubleClick();
    } else {
        deferDoubleClick();
    }
}

void CharacterController::mouseUp(Point p, int clickCount)
{
    endRest();
    const int n = clickCount;
    if (!dragging_) {
        const bool barTakesClicks
            = s_.activity == Activity::recording && frame_.sceneProgress >= barComplete && panel_ != nullptr;
        const auto layout = RecordingBarLayout::forElapsed(recordingSeconds_);
        bool done = false;
        if (barTakesClicks) {
            const Point q = barPoint(p);
            if (inside(layout.notesButtonRect, q)) {
                if (n == 1 && onNotesTapped)
                    onNotesTapped();
                done = true;
            } else if (inside(layout.stopButtonRect, q)) {
                if (n == 1 && onStopTapped)
                    onStopTapped();
                done = true;
            } else if (inside(headRect(layout), q)) {
                if (n == 1) {
                    if (!onHeadTapped || !onHeadTapped())
                        start(OneShotKind::shy);
                } else if (n == 2) {
                    handleDoubleClick();
                } else if (n == 3 && onTripleClick) {
                    cancelPendingDouble();
                    onTripleClick();
                }
                done = true;
            }
        }
        if (!done && talkArmed_) {
            if (n == 2) {
                handleDoubleClick();
            } else if (n == 3 && onTripleClick) {
                cancelPendingDouble();
                onTripleClick();
            } else {
                bool handled = false;
                if (barTakesClicks && onBarBodyTapped) {
                    // Only reached when the click is on none of the buttons nor the head.
                    if (inside(layout.barRect, barPoint(p)))
                        handled = onBarBodyTapped();
                }
                if (!handled && callRecordingActive_ && onHeadTapped)
                    handled = onHeadTapped();
                if (!handled)
                    poke();
            }
        }
    } else if (panel_) {
        if (auto screen = panel_->screen()) {
            const Rect& v = screen->visibleFrame;
            const double c = panel_->frame().midX();
            const double fling = reducedMotion() ? 0 : -std::min(std::abs(dragVel_.x) / flingDivisor, flingLimit);
            if (c < v.minX() + dockZone || c > v.maxX() - dockZone) {
                docked_ = true;
                edge_ = c < v.minX() + dockZone ? ScreenEdge::left : ScreenEdge::right;
                if (fling != 0)
                    engine_.kickPeek(fling);
            } else {
                docked_ = false;
                engine_.fire(OneShotKind::land, std::abs(dragVel_.y));
            }
        }
        if (sceneAnchor_) {
            const Rect r = panel_->frame();
            const double rise = reducedMotion() ? 0 : barRise * std::clamp(frame_.sceneProgress, 0.0, 1.0);
            sceneAnchor_ = Point { r.midX(), r.minY() - rise };
        }
    }
    dragging_ = false;
    talkArmed_ = false;
}

void CharacterController::deferDoubleClick()
{
    cancelPendingDouble();
    const double wait = doubleClickDeferralForTest.value_or(desktop_.timers->doubleClickInterval());
    std::weak_ptr<CharacterController> weak = weak_from_this();
    pendingDouble_ = desktop_.timers->schedule(wait, [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        // The timer has fired: dropping its handle only forgets it.
        self->pendingDouble_.reset();
        if (self->onDoubleClick)
            self->onDoubleClick();
    });
}

void CharacterController::rightMouseDown(const RightClickEvent& event)
{
    endRest();
    if (!quickMenuProvider)
        return;
    auto menu = quickMenuProvider();
    if (!panel_)
        return;
    cancelPendingDouble();
    if (menu)
        panel_->popUpContextMenu(*menu, event);
}

} // namespace CharacterKit
