#include "CharacterUI/GhostCharacterView.h"

#include <QPainter>

#include "CharacterKit/DrawnFrame.h"

namespace CharacterUI {

GhostCharacterView::GhostCharacterView(const CharacterKit::ResolvedSkinStyle& skin)
    : skin_(skin)
{
}

CharacterKit::CharacterFrame GhostCharacterView::drawnFrame(const CharacterKit::CharacterFrame& frame)
{
    return CharacterKit::drawnFrame(frame);
}

void GhostCharacterView::setFrame(const CharacterKit::CharacterFrame& frame)
{
    if (frame == frame_)
        return;
    const bool clockMoved = frame.clock != frame_.clock;
    frame_ = frame;
    CharacterKit::CharacterFrame drawn = drawnFrame(frame);
    // The sound's bars follow the clock's steps: within one step they keep the level they were
    // drawn with. A clock that stands still (the engine frozen) lets every new level through.
    if (clockMoved && drawn.clock == drawn_.clock && drawn.bubbleScale > 0) {
        drawn.waveEnergy = drawn_.waveEnergy;
        drawn.audioLevel = drawn_.audioLevel;
    }
    if (drawn == drawn_)
        return;
    drawn_ = drawn;
    requestRepaint();
}

void GhostCharacterView::setSkin(const CharacterKit::ResolvedSkinStyle& skin)
{
    if (skin == skin_)
        return;
    skin_ = skin;
    requestRepaint();
}

void GhostCharacterView::setTransparency(Transparency transparency)
{
    if (transparency == renderer_.transparency())
        return;
    renderer_.setTransparency(transparency);
    requestRepaint();
}

Support::Subscription GhostCharacterView::follow(Support::Observable<CharacterKit::CharacterFrame>& publisher)
{
    return publisher.subscribe([this](const CharacterKit::CharacterFrame& frame) { setFrame(frame); });
}

void GhostCharacterView::paint(QPainter& painter, QSizeF logicalSize, double devicePixelRatio)
{
    renderer_.paintFrame(painter, drawn_, skin_, logicalSize, devicePixelRatio);
}

QImage GhostCharacterView::render(QSize logicalSize, double devicePixelRatio)
{
    return renderer_.renderFrame(drawn_, skin_, logicalSize, devicePixelRatio);
}

void GhostCharacterView::requestRepaint()
{
    if (onNeedsRepaint)
        onNeedsRepaint();
}

std::vector<QRect> silhouetteRows(const QImage& image, int minAlpha)
{
    std::vector<QRect> rows;
    if (image.isNull())
        return rows;
    const QImage argb = image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_ARGB32
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        int start = -1;
        for (int x = 0; x <= argb.width(); ++x) {
            const bool inside = x < argb.width() && qAlpha(line[x]) >= minAlpha;
            if (inside && start < 0)
                start = x;
            if (!inside && start >= 0) {
                rows.emplace_back(start, y, x - start, 1);
                start = -1;
            }
        }
    }
    return rows;
}

} // namespace CharacterUI
