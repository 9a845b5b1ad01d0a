#include "CorvelleUI/Missions/ChartPainters.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QLinearGradient>
#include <QRadialGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTimer>

#include "CorvelleUI/Kit/DisplayFormatting.h"
#include "CorvelleUI/Missions/ChartGeometry.h"

namespace CorvelleUI {

namespace {

    std::vector<std::int64_t> chartPaintersNumbers(const QVariantList& list)
    {
        std::vector<std::int64_t> numbers;
        numbers.reserve(static_cast<std::size_t>(list.size()));
        for (const auto& value : list)
            numbers.push_back(value.toLongLong());
        return numbers;
    }

    QVariantList chartPaintersList(const std::vector<std::int64_t>& numbers)
    {
        QVariantList list;
        for (const auto number : numbers)
            list.append(QVariant::fromValue<qint64>(number));
        return list;
    }

    QColor chartPaintersFaded(QColor color, double opacity)
    {
        color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
        return color;
    }

    double chartPaintersSteadySeconds()
    {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }

} // namespace

// ---- LineChartPainter ----

LineChartPainter::LineChartPainter(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &LineChartPainter::changed, this, [this] { update(); });
}

QVariantList LineChartPainter::values() const
{
    return chartPaintersList(values_);
}

void LineChartPainter::setValues(const QVariantList& values)
{
    auto numbers = chartPaintersNumbers(values);
    if (numbers == values_)
        return;
    values_ = std::move(numbers);
    Q_EMIT changed();
}

void LineChartPainter::setColor(QColor& field, const QColor& color)
{
    if (field == color)
        return;
    field = color;
    Q_EMIT changed();
}

void LineChartPainter::setAccent(const QColor& color)
{
    setColor(accent_, color);
}
void LineChartPainter::setGuide(const QColor& color)
{
    setColor(guide_, color);
}
void LineChartPainter::setMarker(const QColor& color)
{
    setColor(marker_, color);
}
void LineChartPainter::setMarkerRing(const QColor& color)
{
    setColor(markerRing_, color);
}

void LineChartPainter::paint(QPainter* painter)
{
    ++paints_;
    const QSizeF size(width(), height());
    painter->setRenderHint(QPainter::Antialiasing, true);

    QPen guide(guide_, 1, Qt::CustomDashLine, Qt::FlatCap);
    guide.setDashPattern({ 3, 5 });
    painter->setPen(guide);
    for (const double y : ChartGeometry::guideLineYs(size.height()))
        painter->drawLine(QPointF(0, y), QPointF(size.width(), y));

    const auto points = ChartGeometry::linePoints(values_, size);
    if (points.empty())
        return;
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, chartPaintersFaded(accent_, 0.22));
    fill.setColorAt(1, chartPaintersFaded(accent_, 0));
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawPath(ChartGeometry::lineArea(points, size));

    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(accent_, ChartGeometry::lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawPath(ChartGeometry::lineCurve(points));

    if (const auto centre = ChartGeometry::bestDayMarker(values_, points)) {
        const double radius = ChartGeometry::markerDiameter / 2;
        painter->setPen(Qt::NoPen);
        painter->setBrush(markerRing_);
        painter->drawEllipse(*centre, radius, radius);
        painter->setBrush(marker_);
        const double inner = radius - ChartGeometry::markerRing;
        painter->drawEllipse(*centre, inner, inner);
    }
}

// ---- WeekBarsPainter ----

WeekBarsPainter::WeekBarsPainter(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitWidth(ChartGeometry::barsWidth);
    setImplicitHeight(ChartGeometry::barsHeight + 1);
    connect(this, &WeekBarsPainter::changed, this, [this] { update(); });
}

QVariantList WeekBarsPainter::bars() const
{
    return chartPaintersList(bars_);
}

void WeekBarsPainter::setBars(const QVariantList& bars)
{
    auto numbers = chartPaintersNumbers(bars);
    if (numbers == bars_)
        return;
    bars_ = std::move(numbers);
    Q_EMIT changed();
}

void WeekBarsPainter::setColor(QColor& field, const QColor& color)
{
    if (field == color)
        return;
    field = color;
    Q_EMIT changed();
}

void WeekBarsPainter::setHighlight(const QColor& color)
{
    setColor(highlight_, color);
}
void WeekBarsPainter::setBarTop(const QColor& color)
{
    setColor(barTop_, color);
}
void WeekBarsPainter::setBarBottom(const QColor& color)
{
    setColor(barBottom_, color);
}
void WeekBarsPainter::setBaseLine(const QColor& color)
{
    setColor(baseLine_, color);
}

void WeekBarsPainter::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    const auto highlighted = ChartGeometry::highlightedBar(bars_);
    constexpr double corner = 1.5;
    for (int index = 0; index < 7; ++index) {
        const auto rect = ChartGeometry::barRect(bars_, index);
        // Rounded at the top only: a rounded rectangle with its lower corners covered square.
        QPainterPath shape;
        shape.addRoundedRect(rect, corner, corner);
        QPainterPath square;
        square.addRect(rect.adjusted(0, std::min(corner, rect.height() / 2), 0, 0));
        shape = shape.united(square);
        if (highlighted && *highlighted == index) {
            painter->setBrush(highlight_);
        } else {
            QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
            gradient.setColorAt(0, barTop_);
            gradient.setColorAt(1, barBottom_);
            painter->setBrush(gradient);
        }
        painter->drawPath(shape);
    }
    painter->setBrush(baseLine_);
    painter->drawRect(QRectF(0, ChartGeometry::barsHeight, ChartGeometry::barsWidth, 1));
}

// ---- ProgressRingPainter ----

ProgressRingPainter::ProgressRingPainter(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &ProgressRingPainter::changed, this, [this] { update(); });
}

void ProgressRingPainter::setFraction(double fraction)
{
    if (fraction == fraction_)
        return;
    fraction_ = fraction;
    Q_EMIT changed();
}

void ProgressRingPainter::setTrack(const QColor& color)
{
    if (color == track_)
        return;
    track_ = color;
    Q_EMIT changed();
}

void ProgressRingPainter::setFill(const QColor& color)
{
    if (color == fill_)
        return;
    fill_ = color;
    Q_EMIT changed();
}

void ProgressRingPainter::paint(QPainter* painter)
{
    constexpr double stroke = 2.5;
    const double side = std::min(width(), height());
    const QRectF circle(stroke / 2, stroke / 2, side - stroke, side - stroke);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(track_, stroke, Qt::SolidLine, Qt::FlatCap));
    painter->drawEllipse(circle);
    const double fraction = std::clamp(fraction_, 0.0, 1.0);
    if (fraction <= 0)
        return;
    painter->setPen(QPen(fill_, stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt's angles run anticlockwise from three o'clock in sixteenths of a degree.
    painter->drawArc(circle, 90 * 16, -static_cast<int>(std::lround(fraction * 360 * 16)));
}

// ---- RadialGlowPainter ----

RadialGlowPainter::RadialGlowPainter(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &RadialGlowPainter::changed, this, [this] { update(); });
}

void RadialGlowPainter::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    Q_EMIT changed();
}

void RadialGlowPainter::paint(QPainter* painter)
{
    const QPointF centre(width() / 2, height() / 2);
    const double radius = std::min(width(), height()) / 2;
    QRadialGradient glow(centre, radius);
    glow.setColorAt(0, color_);
    glow.setColorAt(1, chartPaintersFaded(color_, 0));
    painter->setPen(Qt::NoPen);
    painter->setBrush(glow);
    painter->drawEllipse(centre, radius, radius);
}

// ---- CountUpCounter ----

CountUpCounter::CountUpCounter(QObject* parent)
    : QObject(parent)
    , clock_(chartPaintersSteadySeconds)
    , ticker_(new QTimer(this))
{
    // At most 30 frames a second.
    ticker_->setInterval(34);
    connect(ticker_, &QTimer::timeout, this, &CountUpCounter::tick);
}

CountUpCounter::~CountUpCounter() = default;

void CountUpCounter::setTarget(qint64 target)
{
    if (target == target_)
        return;
    target_ = target;
    Q_EMIT targetChanged();
    if (running_)
        tick();
    else
        show(target_);
}

void CountUpCounter::setReduced(bool reduced)
{
    if (reduced == reduced_)
        return;
    reduced_ = reduced;
    Q_EMIT reducedChanged();
    if (reduced_) {
        setRunning(false);
        show(target_);
    }
}

void CountUpCounter::begin()
{
    if (reduced_)
        return;
    start_ = clock_();
    setRunning(true);
    show(0);
}

void CountUpCounter::tick()
{
    if (!running_ || !start_)
        return;
    const double elapsed = clock_() - *start_;
    show(ChartGeometry::countUpValue(target_, elapsed, reduced_));
    if (elapsed >= ChartGeometry::countUpStopSeconds) {
        setRunning(false);
        show(target_);
    }
}

void CountUpCounter::show(std::int64_t value)
{
    const auto text = QString::fromStdString(DisplayFormatting::groupedNumberString(value));
    if (text == text_)
        return;
    text_ = text;
    Q_EMIT textChanged();
}

void CountUpCounter::setRunning(bool running)
{
    if (running == running_)
        return;
    running_ = running;
    if (running_)
        ticker_->start();
    else
        ticker_->stop();
    Q_EMIT runningChanged();
}

} // namespace CorvelleUI

#include "moc_ChartPainters.cpp"
