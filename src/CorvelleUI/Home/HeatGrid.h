#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// What the activity heat map draws, decided here so the view only binds: one square per day in
// rows of `columns`, after `leadingEmpty` clear squares, each square's colour level, the ring
// around the highlighted day, the weekday letters under the columns and the spoken summary.
// A grid of no columns is drawn with one, a negative lead with none, and a palette without heat
// colours draws clear squares.
class HeatGrid : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Whole numbers, one per day in day order.
    Q_PROPERTY(QVariantList values READ valueList WRITE setValueList NOTIFY inputsChanged)
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY inputsChanged)
    Q_PROPERTY(int leadingEmpty READ leadingEmpty WRITE setLeadingEmpty NOTIFY inputsChanged)
    // The index into `values` of the ringed day; undefined (or a negative number) for none.
    Q_PROPERTY(QVariant highlight READ highlightValue WRITE setHighlightValue NOTIFY inputsChanged)
    // How many heat colours the palette holds.
    Q_PROPERTY(int rampLength READ rampLength WRITE setRampLength NOTIFY inputsChanged)
    // The spoken description; undefined for the default one.
    Q_PROPERTY(QVariant accessibilitySummary READ summaryValue WRITE setSummaryValue NOTIFY inputsChanged)
    // Derived, for the view.
    Q_PROPERTY(int drawnColumns READ drawnColumns NOTIFY inputsChanged)
    Q_PROPERTY(int rows READ rows NOTIFY inputsChanged)
    // One map per square, row by row: `colorIndex` into the palette's heat colours (-1: a clear
    // square) and `ring`.
    Q_PROPERTY(QVariantList cells READ cellList NOTIFY inputsChanged)
    // The weekday letter of each column, Monday first.
    Q_PROPERTY(QStringList letters READ letterList NOTIFY inputsChanged)
    Q_PROPERTY(QString label READ labelText NOTIFY inputsChanged)

public:
    struct Cell {
        // Into the palette's heat colours; none for a clear square.
        std::optional<int> colorIndex;
        bool ring = false;

        bool operator==(const Cell&) const = default;
    };

    explicit HeatGrid(QObject* parent = nullptr);

    // A square's colour level against the largest value: 0 for 0, else ceiling(value ÷
    // max(largest, 1) × 4) and at least 1 (so a negative value has level 1).
    static int level(std::int64_t value, std::int64_t largest);
    Q_INVOKABLE int levelOf(qint64 value, qint64 largest) const { return level(value, largest); }

    void setValues(std::vector<std::int64_t> values);
    const std::vector<std::int64_t>& values() const { return values_; }
    void setHighlight(std::optional<std::int64_t> index);
    void setAccessibilitySummary(std::optional<std::string> summary);

    int columns() const { return columns_; }
    void setColumns(int columns);
    int leadingEmpty() const { return leadingEmpty_; }
    void setLeadingEmpty(int count);
    int rampLength() const { return rampLength_; }
    void setRampLength(int length);

    int drawnColumns() const { return columns_ < 1 ? 1 : columns_; }
    int rows() const;
    std::vector<Cell> cells() const;
    std::vector<std::string> letters() const;
    std::string label() const;

    QVariantList valueList() const;
    void setValueList(const QVariantList& values);
    QVariant highlightValue() const;
    void setHighlightValue(const QVariant& value);
    QVariant summaryValue() const;
    void setSummaryValue(const QVariant& value);
    QVariantList cellList() const;
    QStringList letterList() const;
    QString labelText() const { return QString::fromStdString(label()); }

Q_SIGNALS:
    void inputsChanged();

private:
    std::vector<std::int64_t> values_;
    int columns_ = 7;
    int leadingEmpty_ = 0;
    std::optional<std::int64_t> highlight_;
    int rampLength_ = 5;
    std::optional<std::string> summary_;
};

} // namespace CorvelleUI
