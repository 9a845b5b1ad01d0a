#include "CorvelleUI/Kit/HubCardShadow.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include "CorvelleUI/Kit/HubCardShadowImage.h"

namespace CorvelleUI {

namespace {

// Each window's upload of each look's image, kept while a card of that window draws it. Called
// on the window's render thread, in its nodes' updates; an upload goes with its window's
// scene graph, which deletes the nodes holding it.
std::shared_ptr<QSGTexture> textureFor(QQuickWindow* window, const QImage& image)
{
    struct Upload {
        const QQuickWindow* window;
        qint64 image;
        std::weak_ptr<QSGTexture> texture;
    };
    static std::mutex mutex;
    static std::vector<Upload> uploads;
    {
        const std::lock_guard lock(mutex);
        std::erase_if(uploads, [](const Upload& upload) { return upload.texture.expired(); });
        for (const auto& upload : uploads) {
            if (upload.window == window && upload.image == image.cacheKey()) {
                if (auto texture = upload.texture.lock()) {
                    return texture;
                }
            }
        }
    }
    // Only this window's render thread asks for its uploads, so no other can make this one now.
    std::shared_ptr<QSGTexture> texture(window->createTextureFromImage(image, QQuickWindow::TextureHasAlphaChannel));
    const std::lock_guard lock(mutex);
    uploads.push_back({ window, image.cacheKey(), texture });
    return texture;
}

// One axis of the patches, in the item's pixels and in the image's: along an axis the card is
// long enough for, the image's two ends drawn pixel for pixel and its middle pixel stretched
// between them; along a shorter one, the image (made for that length) once.
struct Segment {
    qreal from;
    qreal length;
    qreal imageFrom;
    qreal imageLength;
};

std::vector<Segment> axisSegments(const HubCardShadowPatches& patches, qreal extent, int imageExtent, qreal offset)
{
    const qreal from = offset - patches.margin;
    const qreal to = offset + extent + patches.margin;
    if (!patches.isStretched(extent)) {
        return { { from, to - from, 0, static_cast<qreal>(imageExtent) } };
    }
    const qreal end = patches.margin + patches.corner;
    return { { from, end, 0, end }, { offset + patches.corner, extent - 2 * patches.corner, end, 1 },
        { offset + extent - patches.corner, end, end + 1, end } };
}

// The shadow's patches, each an image node of the one upload, which the renderer draws in
// one batch; the middle patch, under the card, is left out.
class ShadowNode final : public QSGNode {
public:
    ~ShadowNode() override
    {
        // The patches go before the upload they draw.
        removeAllChildNodes();
        qDeleteAll(patches_);
    }

    void update(QQuickWindow* window, const HubCardShadowLook& look, QSizeF size)
    {
        const bool newLook = !texture_ || !(look == look_);
        // The patches still draw the last look's upload until each is given the new one: the
        // renderer reads it when a patch changes, so it is let go only at the end.
        std::shared_ptr<QSGTexture> previous;
        if (newLook) {
            const QImage image = sharedHubCardShadowImage(look);
            previous = std::exchange(texture_, textureFor(window, image));
            imageSize_ = image.size();
        }
        if (!newLook && size == size_) {
            return;
        }
        const auto patches = HubCardShadowPatches::of(look.radius, look.blur);
        const auto columns = axisSegments(patches, size.width(), imageSize_.width(), 0);
        const auto rows = axisSegments(patches, size.height(), imageSize_.height(), look.offsetY);
        std::size_t used = 0;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            for (std::size_t column = 0; column < columns.size(); ++column) {
                if (row == 1 && column == 1) {
                    continue;
                }
                const Segment& x = columns[column];
                const Segment& y = rows[row];
                const bool made = used == patches_.size();
                if (made) {
                    patches_.push_back(window->createImageNode());
                    patches_.back()->setFiltering(QSGTexture::Linear);
                }
                QSGImageNode* patch = patches_[used++];
                patch->setTexture(texture_.get());
                patch->setRect(QRectF(x.from, y.from, x.length, y.length));
                patch->setSourceRect(QRectF(x.imageFrom, y.imageFrom, x.imageLength, y.imageLength));
                if (made) {
                    // Handed to the renderer only once it has all it draws.
                    appendChildNode(patch);
                }
            }
        }
        while (patches_.size() > used) {
            removeChildNode(patches_.back());
            delete patches_.back();
            patches_.pop_back();
        }
        look_ = look;
        size_ = size;
    }

private:
    std::shared_ptr<QSGTexture> texture_;
    std::vector<QSGImageNode*> patches_;
    HubCardShadowLook look_;
    QSizeF size_;
    QSize imageSize_;
};

} // namespace

HubCardShadow::HubCardShadow(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void HubCardShadow::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius_, radius)) {
        return;
    }
    radius_ = radius;
    update();
    Q_EMIT radiusChanged();
}

void HubCardShadow::setBlur(int blur)
{
    if (blur_ == blur) {
        return;
    }
    blur_ = blur;
    update();
    Q_EMIT blurChanged();
}

void HubCardShadow::setOffsetY(qreal offsetY)
{
    if (qFuzzyCompare(offsetY_, offsetY)) {
        return;
    }
    offsetY_ = offsetY;
    update();
    Q_EMIT offsetYChanged();
}

void HubCardShadow::setColor(const QColor& color)
{
    if (color_ == color) {
        return;
    }
    color_ = color;
    update();
    Q_EMIT colorChanged();
}

void HubCardShadow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        update();
    }
}

QSGNode* HubCardShadow::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* /*data*/)
{
    if (width() <= 0 || height() <= 0 || blur_ <= 0 || color_.alpha() == 0) {
        delete oldNode;
        return nullptr;
    }
    HubCardShadowLook look { radius_, blur_, offsetY_, color_, 0, 0 };
    const auto patches = HubCardShadowPatches::of(radius_, blur_);
    if (!patches.isStretched(width())) {
        look.width = std::max(qRound(width()), 1);
    }
    if (!patches.isStretched(height())) {
        look.height = std::max(qRound(height()), 1);
    }
    auto* node = oldNode != nullptr ? static_cast<ShadowNode*>(oldNode) : new ShadowNode;
    node->update(window(), look, size());
    return node;
}

} // namespace CorvelleUI

#include "moc_HubCardShadow.cpp"
