#pragma once

#include <functional>

#include "CharacterUI/GhostCharacterView.h"
#include "Platform/QtGhostPanel.h"
#include "Support/Observable.h"
#include "Support/Subscription.h"

namespace Platform {

// The ghost's window drawing the character's view: the frames the controller publishes, in one
// skin, with shadows and glows while a compositor blends the window and as a silhouette without
// one. Each published frame that differs from the last asks the window to repaint; nothing else
// does. Main thread only.
class GhostViewDrawing final : public GhostDrawing {
public:
    // Follows `frames` (the character controller's publisher) when given; the view then shows its
    // current frame at once.
    GhostViewDrawing(
        const CharacterKit::ResolvedSkinStyle& skin, Support::Observable<CharacterKit::CharacterFrame>* frames);

    void paint(QPainter& painter, const QSizeF& size, double devicePixelRatio, bool withShadows) override;
    void setRepaintRequest(std::function<void()> request) override;

    const CharacterUI::GhostCharacterView& view() const { return view_; }

private:
    CharacterUI::GhostCharacterView view_;
    Support::Subscription frames_;
};

} // namespace Platform
