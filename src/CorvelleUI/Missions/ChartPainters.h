#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QColor>
#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// The month's words-per-day chart drawn at the item's size: three dashed guides, the smoothed
// line over its soft area and the best day's marker (see ChartGeometry). Main thread only.
class LineChartPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // One count per day, in day order.
    Q_PROPERTY(QVariantList values READ values WRITE setValues NOTIFY changed)
    Q_PROPERTY(QColor accent MEMBER accent_ WRITE setAccent NOTIFY changed)
    Q_PROPERTY(QColor guide MEMBER guide_ WRITE setGuide NOTIFY changed)
    Q_PROPERTY(QColor marker MEMBER marker_ WRITE setMarker NOTIFY changed)
    Q_PROPERTY(QColor markerRing MEMBER markerRing_ WRITE setMarkerRing NOTIFY changed)

public:
    explicit LineChartPainter(QQuickItem* parent = nullptr);

    QVariantList values() const;
    void setValues(const QVariantList& values);
    void setAccent(const QColor& color);
    void setGuide(const QColor& color);
    void setMarker(const QColor& color);
    void setMarkerRing(const QColor& color);
    // How many times the chart has been painted.
    Q_INVOKABLE int paintCount() const { return paints_; }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    void setColor(QColor& field, const QColor& color);

    std::vector<std::int64_t> values_;
    QColor accent_;
    QColor guide_;
    QColor marker_;
    QColor markerRing_;
    int paints_ = 0;
};

// The week's seven bars with their base line (106 × 27 points; the letters are the view's): the
// week's best day filled in `highlight`, the others in the gradient from `barTop` to
// `barBottom`. Main thread only.
class WeekBarsPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // Seven counts, Monday first.
    Q_PROPERTY(QVariantList bars READ bars WRITE setBars NOTIFY changed)
    Q_PROPERTY(QColor highlight MEMBER highlight_ WRITE setHighlight NOTIFY changed)
    Q_PROPERTY(QColor barTop MEMBER barTop_ WRITE setBarTop NOTIFY changed)
    Q_PROPERTY(QColor barBottom MEMBER barBottom_ WRITE setBarBottom NOTIFY changed)
    Q_PROPERTY(QColor baseLine MEMBER baseLine_ WRITE setBaseLine NOTIFY changed)

public:
    explicit WeekBarsPainter(QQuickItem* parent = nullptr);

    QVariantList bars() const;
    void setBars(const QVariantList& bars);
    void setHighlight(const QColor& color);
    void setBarTop(const QColor& color);
    void setBarBottom(const QColor& color);
    void setBaseLine(const QColor& color);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    void setColor(QColor& field, const QColor& color);

    std::vector<std::int64_t> bars_;
    QColor highlight_;
    QColor barTop_;
    QColor barBottom_;
    QColor baseLine_;
};

// A progress ring: a full circle in `track` under the arc from the top, clockwise, to
// `fraction` (0 to 1) in `fill` with round ends; 2.5 points wide inside the item's square.
class ProgressRingPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double fraction MEMBER fraction_ WRITE setFraction NOTIFY changed)
    Q_PROPERTY(QColor track MEMBER track_ WRITE setTrack NOTIFY changed)
    Q_PROPERTY(QColor fill MEMBER fill_ WRITE setFill NOTIFY changed)

public:
    explicit ProgressRingPainter(QQuickItem* parent = nullptr);
    void setFraction(double fraction);
    void setTrack(const QColor& color);
    void setFill(const QColor& color);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    double fraction_ = 0;
    QColor track_;
    QColor fill_;
};

// A soft round glow: `color` at the centre fading to nothing at the item's edge.
class RadialGlowPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER color_ WRITE setColor NOTIFY changed)

public:
    explicit RadialGlowPainter(QQuickItem* parent = nullptr);
    void setColor(const QColor& color);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    QColor color_;
};

// A whole number counting up from 0 to `target` over 0.8 s each time `begin()` is called (the
// view calls it when it comes on screen), ticking at most 30 times a second and stopping 0.9 s
// after it began; under `reduced` it shows the target at once and never ticks. A new target
// while settled shows at once. `text` is the number with thousands separators.
class CountUpCounter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool reduced READ reduced WRITE setReduced NOTIFY reducedChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    explicit CountUpCounter(QObject* parent = nullptr);
    ~CountUpCounter() override;

    qint64 target() const { return target_; }
    void setTarget(qint64 target);
    bool reduced() const { return reduced_; }
    void setReduced(bool reduced);
    QString text() const { return text_; }
    bool running() const { return running_; }

    // The count starts now (nothing under reduced motion).
    Q_INVOKABLE void begin();
    // The clock the count reads, in seconds (a steady clock unless a test sets one).
    void setClock(std::function<double()> clock) { clock_ = std::move(clock); }
    // One frame at the clock's time (what the ticking timer calls).
    void tick();

Q_SIGNALS:
    void targetChanged();
    void reducedChanged();
    void textChanged();
    void runningChanged();

private:
    void show(std::int64_t value);
    void setRunning(bool running);

    qint64 target_ = 0;
    bool reduced_ = false;
    bool running_ = false;
    // Seconds on the clock when the count began; none before the first count.
    std::optional<double> start_;
    QString text_ = QStringLiteral("0");
    std::function<double()> clock_;
    class QTimer* ticker_ = nullptr;
};

} // namespace CorvelleUI
