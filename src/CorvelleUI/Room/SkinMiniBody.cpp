#include "CorvelleUI/Room/SkinMiniBody.h"

#include <cmath>
#include <map>
#include <tuple>

#include <QPainter>
#include <QQuickWindow>

#include "CharacterUI/GhostRenderer.h"
#include "CorvelleUI/Room/BrandMarble.h"

namespace CorvelleUI {

namespace {

// Enough for every swatch of the wardrobe at two pixel ratios; past it the cache starts again.
constexpr std::size_t skinMiniBodyCacheLimit = 256;

struct SkinMiniBodyKey {
    const void* owner;
    QString skin;
    int width;
    int height;
    int ratioPercent;
    bool operator<(const SkinMiniBodyKey& other) const
    {
        return std::tie(owner, skin, width, height, ratioPercent)
            < std::tie(other.owner, other.skin, other.width, other.height, other.ratioPercent);
    }
};

std::map<SkinMiniBodyKey, QImage>& skinMiniBodyCache()
{
    static std::map<SkinMiniBodyKey, QImage> cache;
    return cache;
}

int skinMiniBodyDrawn = 0;

} // namespace

SkinMiniBody::SkinMiniBody(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void SkinMiniBody::setSkinID(const QString& skinID)
{
    if (skinID == skinID_)
        return;
    skinID_ = skinID;
    Q_EMIT skinChanged();
    update();
}

void SkinMiniBody::setStyles(SkinStyles* styles)
{
    if (styles == styles_)
        return;
    styles_ = styles;
    Q_EMIT skinChanged();
    update();
}

void SkinMiniBody::setMarble(bool marble)
{
    if (marble == marble_)
        return;
    marble_ = marble;
    Q_EMIT skinChanged();
    update();
}

CharacterUI::GhostFace SkinMiniBody::face()
{
    CharacterUI::GhostFace face;
    face.activity = AppCore::Activity::peeking;
    face.mood = AppCore::Mood::neutral;
    face.blink = false;
    face.peek = 1;
    face.edgeSide = CharacterKit::EdgeSide::none;
    face.eyeOpen = 1;
    face.mouthCurve = 0.35;
    face.armPose = CharacterKit::ArmPose::tucked;
    face.opacity = 1;
    face.sceneProgress = 1;
    return face;
}

QImage SkinMiniBody::picture(const void* owner, const QString& key, const CharacterKit::ResolvedSkinStyle& style,
    QSize size, double devicePixelRatio)
{
    if (size.isEmpty()) {
        return {};
    }
    const SkinMiniBodyKey cacheKey { owner, key, size.width(), size.height(),
        static_cast<int>(std::lround(devicePixelRatio * 100)) };
    auto& cache = skinMiniBodyCache();
    if (const auto found = cache.find(cacheKey); found != cache.end()) {
        return found->second;
    }
    if (cache.size() >= skinMiniBodyCacheLimit) {
        cache.clear();
    }
    static CharacterUI::GhostRenderer renderer;
    QImage image(QSize(static_cast<int>(std::ceil(size.width() * devicePixelRatio)),
                     static_cast<int>(std::ceil(size.height() * devicePixelRatio))),
        QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.paintFace(painter, face(), style, QSizeF(size), devicePixelRatio);
    }
    ++skinMiniBodyDrawn;
    cache.emplace(cacheKey, image);
    return image;
}

int SkinMiniBody::drawnCount()
{
    return skinMiniBodyDrawn;
}

void SkinMiniBody::paint(QPainter* painter)
{
    const QSize size(static_cast<int>(std::ceil(width())), static_cast<int>(std::ceil(height())));
    if (size.isEmpty())
        return;
    const double ratio = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
    QImage image;
    if (marble_) {
        image = picture(nullptr, QStringLiteral(":brand-marble"), BrandMarble::style(), size, ratio);
    } else if (styles_) {
        image = picture(styles_.data(), skinID_, styles_->style(skinID_.toStdString()), size, ratio);
    } else {
        image = picture(nullptr, QStringLiteral(":classic"), CharacterKit::ResolvedSkinStyle::classic(), size, ratio);
    }
    painter->drawImage(QRectF(0, 0, size.width(), size.height()), image);
}

} // namespace CorvelleUI

// The meta-object goes with the class into the Qt Quick half of the program (the views library).
#include "moc_SkinMiniBody.cpp"
