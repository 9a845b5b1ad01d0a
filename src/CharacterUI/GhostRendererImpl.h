#pragma once

// The renderer's insides, shared by its source files only.

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <QFont>
#include <QImage>
#include <QString>

#include "CharacterUI/GhostRenderer.h"
#include "CharacterUI/PaintSupport.h"

namespace CharacterUI {

enum class LayerKind {
    body,
    halo,
    rings,
    pill,
    tailDots,
    bar,
    paw,
};

struct LayerKey {
    LayerKind kind = LayerKind::body;
    int variant = 0; // mood, side, ...
    double a = 0; // sizes
    double b = 0;
    double c = 0;
    double devicePixelRatio = 1;
    QString text;

    bool operator<(const LayerKey& other) const
    {
        return std::tie(kind, variant, a, b, c, devicePixelRatio, text)
            < std::tie(other.kind, other.variant, other.a, other.b, other.c, other.devicePixelRatio, other.text);
    }
};

struct GhostRenderer::Impl {
    Transparency transparency = Transparency::perPixelAlpha;
    std::optional<CharacterKit::ResolvedSkinStyle> skin;
    QImage texture; // the skin's texture, drawable; null for none or one that cannot be drawn
    std::map<LayerKey, CachedLayer> layers;
    // The free ghost's drawing in its box, without the body's motion, for the last few poses:
    // a frame that only moves, bobs, breathes or leans composes one of these instead of drawing
    // every path again. Newest last.
    struct Pose {
        GhostFace face; // as poseFace made it
        QSizeF box;
        double devicePixelRatio = 1;
        CachedLayer layer;
    };
    std::vector<Pose> poses;
    std::vector<QImage> scratch; // one image per nesting depth of opacity groups
    std::size_t depth = 0;
    double dpr = 1; // of the picture being drawn

    // Made at their first text: a font is the first use of the desktop's font configuration,
    // which a ghost without a label or a clock does not need.
    std::optional<QFont> labelFontMade; // the delivered label
    std::optional<QFont> clockFontMade; // "REC 1:05" and "PAUSED"
    const QFont& labelFont();
    const QFont& clockFont();
    std::string labelSource; // the label whose text and width are below
    QString labelText;
    double labelWidth = 0;

    bool shadows() const { return transparency == Transparency::perPixelAlpha; }
    const CharacterKit::ResolvedSkinStyle& style() const { return *skin; }
    // Takes `style` as the skin, dropping every cached image when it changed.
    void useSkin(const CharacterKit::ResolvedSkinStyle& style);
    // The cached layer for `key`, rendered by `make` when missing.
    template <class Make> const CachedLayer& layer(const LayerKey& key, Make make)
    {
        auto found = layers.find(key);
        if (found != layers.end())
            return found->second;
        // Window sizes and labels come and go; a cache that outgrows them starts afresh.
        if (layers.size() >= 96)
            layers.clear();
        return layers.emplace(key, make()).first->second;
    }

    // Group opacity: what is painted on the returned painter between `beginGroup` and
    // `endGroup` is composed onto `outer` at `opacity` as one picture.
    QPainter* beginGroup(QPainter& outer);
    void endGroup(QPainter& outer, QPainter* group, double opacity);
    // Runs `draw` on `painter` directly at opacity 1, in a group below 1, not at all at 0.
    template <class Draw> void withOpacity(QPainter& painter, double opacity, Draw draw)
    {
        if (!(opacity > 0))
            return;
        if (opacity >= 1) {
            draw(painter);
            return;
        }
        QPainter* group = beginGroup(painter);
        draw(*group);
        endGroup(painter, group, opacity);
    }

    void paintFace(QPainter& painter, const GhostFace& face, QSizeF size);
    // The free ghost; without `withFeatures` its eyes and mouth are left for paintFeatures to
    // draw over it.
    void paintFreeGhost(QPainter& painter, const GhostFace& face, QSizeF size, bool withFeatures = true);
    // The eyes and the mouth of `face`, around the origin at the centre of a drawing of side `s`.
    void paintFeatures(QPainter& painter, const GhostFace& face, double s);
    // Whether the free ghost's eyes and mouth are drawn over its pose image instead of in it:
    // they blink, look about and follow the voice on many frames, and a pose image for each of
    // those would draw every path again. Not while the arms cover the ears (they are drawn over
    // the face) nor while the whole picture is faded (it is faded as one).
    static bool featuresOverPose(const GhostFace& face);
    void paintArms(QPainter& painter, const GhostFace& face, double s);
    void paintEyes(QPainter& painter, const GhostFace& face, double s);
    void paintRecordingBar(QPainter& painter, const GhostFace& face, QSizeF size);
    void paintPerched(QPainter& painter, const GhostFace& face, QSizeF size);
    void paintBubble(QPainter& painter, const CharacterKit::CharacterFrame& frame, QSizeF size);

    const CachedLayer& bodyLayer(AppCore::Mood mood, double s);
    // The pose image of `face` (a free ghost's) in a box of `box`, drawn at its centre with no
    // sink and no depth lean: poseFace(face) drawn by paintFace, made when it is not held.
    const CachedLayer& poseLayer(const GhostFace& face, QSizeF box);
    const CachedLayer& pawLayer(QSizeF pawSize, double radius, int side, AppCore::Mood mood);
    void setLabel(std::string_view label);
};

} // namespace CharacterUI
