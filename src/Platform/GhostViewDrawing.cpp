#include "Platform/GhostViewDrawing.h"

#include <utility>

namespace Platform {

GhostViewDrawing::GhostViewDrawing(
    const CharacterKit::ResolvedSkinStyle& skin, Support::Observable<CharacterKit::CharacterFrame>* frames)
    : view_(skin)
{
    if (frames != nullptr) {
        frames_ = view_.follow(*frames);
    }
}

void GhostViewDrawing::paint(QPainter& painter, const QSizeF& size, double devicePixelRatio, bool withShadows)
{
    // The mode is the window's at this paint: set on the renderer itself, since asking the view
    // would ask the window for yet another repaint.
    const auto transparency
        = withShadows ? CharacterUI::Transparency::perPixelAlpha : CharacterUI::Transparency::silhouette;
    if (view_.renderer().transparency() != transparency) {
        view_.renderer().setTransparency(transparency);
    }
    view_.paint(painter, size, devicePixelRatio);
}

void GhostViewDrawing::setRepaintRequest(std::function<void()> request)
{
    view_.onNeedsRepaint = std::move(request);
}

} // namespace Platform
