#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// The room's drill-ins: the models of the wardrobe, the missions board and the month, and the
// pages that show them, both set by the application once it made them. The room's cards open a
// drill-in by its name ("wardrobe", "missions", "month"). UI thread only; the models are not
// owned here and read as null once they are gone.
class RoomDrillIns : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the room makes its drill-ins")
    // Null until the application set them.
    Q_PROPERTY(QObject* wardrobe READ wardrobe NOTIFY modelsChanged)
    Q_PROPERTY(QObject* missions READ missions NOTIFY modelsChanged)
    Q_PROPERTY(QObject* month READ month NOTIFY modelsChanged)

public:
    using QObject::QObject;

    void setModels(QObject* wardrobe, QObject* missions, QObject* month);
    // The pages (QML files taking `model`, `palette`, `ghostName` and `reduceMotion`); an empty
    // one shows a placeholder.
    void setViews(QUrl wardrobe, QUrl missions, QUrl month);
    // The page for "wardrobe", "missions" or "month"; empty when none is registered.
    Q_INVOKABLE QUrl view(const QString& drillIn) const;

    QObject* wardrobe() const { return wardrobe_; }
    QObject* missions() const { return missions_; }
    QObject* month() const { return month_; }

Q_SIGNALS:
    void modelsChanged();

private:
    QPointer<QObject> wardrobe_;
    QPointer<QObject> missions_;
    QPointer<QObject> month_;
    QUrl wardrobeView_;
    QUrl missionsView_;
    QUrl monthView_;
};

} // namespace CorvelleUI
