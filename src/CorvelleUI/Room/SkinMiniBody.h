#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "CharacterKit/ResolvedSkinStyle.h"
#include "CharacterUI/GhostFace.h"
#include "CorvelleUI/Room/SkinStyles.h"

namespace CorvelleUI {

// A still companion in a skin, for swatches and small cards: one friendly pose, no engine, no
// timeline, no accessible name of its own. Its picture is drawn once per skin, size and pixel
// ratio and kept for the process (a bounded cache shared by every small body). UI thread only.
class SkinMiniBody : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString skinID READ skinID WRITE setSkinID NOTIFY skinChanged)
    Q_PROPERTY(CorvelleUI::SkinStyles* styles READ styles WRITE setStyles NOTIFY skinChanged)
    // The brand's marble look whatever `skinID` says.
    Q_PROPERTY(bool marble READ marble WRITE setMarble NOTIFY skinChanged)

public:
    explicit SkinMiniBody(QQuickItem* parent = nullptr);

    QString skinID() const { return skinID_; }
    void setSkinID(const QString& skinID);
    SkinStyles* styles() const { return styles_; }
    void setStyles(SkinStyles* styles);
    bool marble() const { return marble_; }
    void setMarble(bool marble);

    // The still pose: peeking, neutral, eyes open, a small smile (mouth curve 0.35), arms tucked.
    static CharacterUI::GhostFace face();
    // The picture of `style` at a logical size and pixel ratio, from the cache when drawn before.
    static QImage picture(const void* owner, const QString& key, const CharacterKit::ResolvedSkinStyle& style,
        QSize size, double devicePixelRatio);
    // Pictures drawn (not taken from the cache) since the process started, for tests.
    static int drawnCount();

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void skinChanged();

private:
    QString skinID_;
    QPointer<SkinStyles> styles_;
    bool marble_ = false;
};

} // namespace CorvelleUI
