#pragma once

#include <functional>
#include <vector>

#include <QImage>
#include <QRect>
#include <QSize>
#include <QSizeF>

#include "CharacterKit/CharacterFrame.h"
#include "CharacterKit/DrawnFrame.h"
#include "CharacterKit/ResolvedSkinStyle.h"
#include "CharacterUI/GhostRenderer.h"
#include "Support/Observable.h"
#include "Support/Subscription.h"

class QPainter;

namespace CharacterUI {

// The ghost's picture for a host (the ghost's raster window, a painted item): it holds the
// latest published frame and the skin and draws them on request. It is not a window and starts
// no timer: a new frame or skin asks the host to repaint through `onNeedsRepaint`, and the host
// calls `paint` from its paint event.
//
// Main thread only.
class GhostCharacterView {
public:
    explicit GhostCharacterView(
        const CharacterKit::ResolvedSkinStyle& skin = CharacterKit::ResolvedSkinStyle::classic());

    // Called after a frame or a skin that differs from the one held, and after a change of the
    // transparency mode; the host schedules a repaint.
    std::function<void()> onNeedsRepaint;

    void setFrame(const CharacterKit::CharacterFrame& frame);
    void setSkin(const CharacterKit::ResolvedSkinStyle& skin);
    void setTransparency(Transparency transparency);
    // Takes every frame `publisher` tells until the subscription ends (the controller's
    // `framePublisher()`); the current frame at once.
    Support::Subscription follow(Support::Observable<CharacterKit::CharacterFrame>& publisher);

    const CharacterKit::CharacterFrame& frame() const { return frame_; }
    // The frame as it is drawn (CharacterKit::drawnFrame). Two frames that are drawn the same give
    // the same picture: the second asks for no repaint. Within one step of the clock the bubble's
    // sound keeps the level it was drawn with (setFrame).
    static CharacterKit::CharacterFrame drawnFrame(const CharacterKit::CharacterFrame& frame);
    static constexpr double clockSteps = CharacterKit::drawnClockSteps;
    const CharacterKit::CharacterFrame& drawn() const { return drawn_; }
    const CharacterKit::ResolvedSkinStyle& skin() const { return skin_; }
    GhostRenderer& renderer() { return renderer_; }

    // Draws the held frame into `painter`, whose device has `devicePixelRatio`, over a picture
    // of `logicalSize` points. The painter is left as it was.
    void paint(QPainter& painter, QSizeF logicalSize, double devicePixelRatio);
    // The same into a new transparent image (for a window shape without a compositor, or a
    // screenshot).
    QImage render(QSize logicalSize, double devicePixelRatio);

private:
    void requestRepaint();

    CharacterKit::CharacterFrame frame_;
    CharacterKit::CharacterFrame drawn_ = drawnFrame(frame_);
    CharacterKit::ResolvedSkinStyle skin_;
    GhostRenderer renderer_;
};

// The drawn silhouette of `image`: one rectangle per run of pixels with at least `minAlpha`
// alpha, row by row from the top, in device pixels. The bounding shape of a window that has
// no compositor to blend it.
std::vector<QRect> silhouetteRows(const QImage& image, int minAlpha = 128);

} // namespace CharacterUI
