#pragma once

#include <memory>
#include <vector>

#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "CallPipeline/LiveInsightsEngine.h"
#include "CallPipeline/LiveNote.h"
#include "Support/Subscription.h"

namespace CorvelleUI {

// The live note as flat rows for a list: each block a header row (its symbol and title), then a
// row per bullet (its runs, stamp and plain text). A new note changes only the rows that differ:
// the rows both notes start and end with stay as they are, the rest change in place, and only
// what the longer note adds or the shorter one lacks is inserted or removed. Main thread only.
class LiveNoteModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made with the call's insights engine")
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY noteChanged)
    Q_PROPERTY(int count READ count NOTIFY noteChanged)
    // Goes up with every new note.
    Q_PROPERTY(int revision READ revision NOTIFY noteChanged)

public:
    enum Roles {
        // True for a section's header row, false for a bullet.
        IsHeaderRole = Qt::UserRole + 1,
        // The section's case name: "context", "keyPoints", …
        SectionRole,
        // Header: the section's symbol ("📌", "•", "→", "☐", "?").
        SymbolRole,
        // Header: the section's title in capitals.
        TitleRole,
        // Bullet: its runs, each a map of `text` and `flagged`.
        RunsRole,
        // Bullet: "[mm:ss]" of the second it refers to, "" without one.
        StampRole,
        // Bullet: the runs' texts joined, without the stamp: what is read out.
        PlainTextRole,
        // Bullet: indented (every section but the context).
        IndentedRole,
    };

    struct Row {
        bool isHeader = false;
        CallPipeline::LiveNote::Section section = CallPipeline::LiveNote::Section::context;
        CallPipeline::LiveNote::Bullet bullet;
        bool operator==(const Row&) const = default;
    };

    explicit LiveNoteModel(QObject* parent = nullptr);
    // Follows the engine's note from now on; holds the engine.
    LiveNoteModel(std::shared_ptr<CallPipeline::LiveInsightsEngine> engine, QObject* parent = nullptr);
    ~LiveNoteModel() override;

    void setNote(const CallPipeline::LiveNote& note);
    const CallPipeline::LiveNote& note() const { return note_; }
    bool isEmpty() const { return note_.isEmpty(); }
    int count() const { return static_cast<int>(rows_.size()); }
    int revision() const { return revision_; }
    const std::shared_ptr<CallPipeline::LiveInsightsEngine>& engine() const { return engine_; }

    static std::vector<Row> rows(const CallPipeline::LiveNote& note);
    // The bullets of the first block of the section named by its case ("nextSteps", …); 0 without.
    Q_INVOKABLE int bulletCount(const QString& section) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void noteChanged();

private:
    std::shared_ptr<CallPipeline::LiveInsightsEngine> engine_;
    CallPipeline::LiveNote note_;
    std::vector<Row> rows_;
    int revision_ = 0;
    Support::Subscription subscription_;
};

} // namespace CorvelleUI
