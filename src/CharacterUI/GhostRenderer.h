#pragma once

#include <cstddef>
#include <memory>

#include <QImage>
#include <QSize>
#include <QSizeF>

#include "CharacterKit/CharacterFrame.h"
#include "CharacterKit/ResolvedSkinStyle.h"
#include "CharacterUI/GhostFace.h"

class QPainter;

namespace CharacterUI {

// How the picture will be shown.
enum class Transparency {
    perPixelAlpha, // a compositor blends every pixel: shadows and glows are drawn
    silhouette, // no compositor: the window is cut to the drawn shape, so shadows and glows are left out
};

// Draws the ghost: one frame in one skin into a QPainter, at a logical size and a device pixel
// ratio. Everything that depends only on the skin, the mood and the size (the body with its
// gradient, texture, shimmer, outline and shadow; the halo and the pending-glow rings; the
// bubble's pill and tail dots; the bar and the paws) is rendered once into images and composed
// on every frame; so is the free ghost without its eyes and mouth, once per pose, so that a frame
// that only moves it, blinks, looks about or talks draws one image and the few paths of its eyes
// and mouth over it. A new skin or mode drops those images.
//
// Used by one thread at a time: the main thread, or a thread it waits for (paintOnOnePoolThread);
// Qt hands QFont's engines from one thread to the next. Not copyable: one renderer per host,
// holding its caches.
class GhostRenderer {
public:
    GhostRenderer();
    ~GhostRenderer();
    GhostRenderer(const GhostRenderer&) = delete;
    GhostRenderer& operator=(const GhostRenderer&) = delete;

    void setTransparency(Transparency transparency);
    Transparency transparency() const;

    // The ghost's panel content for `frame`: the ghost with the frame's body motion in its
    // 110 × 124 box, centred in `size`, and the typing bubble above it while it is open; the
    // recording-bar scene on the whole of `size` while recording. `devicePixelRatio` is the
    // painter's device's, at which the cached images are made.
    void paintFrame(QPainter& painter, const CharacterKit::CharacterFrame& frame,
        const CharacterKit::ResolvedSkinStyle& skin, QSizeF size, double devicePixelRatio);

    // The face drawing alone, filling `size`: the free ghost in the largest centred square, the
    // perched scene, or the recording-bar scene, at the face's opacity.
    void paintFace(QPainter& painter, const GhostFace& face, const CharacterKit::ResolvedSkinStyle& skin, QSizeF size,
        double devicePixelRatio);

    // `paintFrame` into a new transparent image of `size` × `devicePixelRatio` pixels whose
    // device pixel ratio is set. A null image for an empty size.
    QImage renderFrame(const CharacterKit::CharacterFrame& frame, const CharacterKit::ResolvedSkinStyle& skin,
        QSize size, double devicePixelRatio);

    // The number of images held, for tests of the caching.
    std::size_t cachedLayerCount() const;
    // The number of pose images held: the free ghost drawn once per pose (mood, brows, arms,
    // opacity; the eyes and mouth too while the arms cover the ears or the ghost is faded) and
    // composed with the frame's bob, lean, scale, stretch, sink and depth lean.
    std::size_t cachedPoseCount() const;
    void clearCaches();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace CharacterUI
