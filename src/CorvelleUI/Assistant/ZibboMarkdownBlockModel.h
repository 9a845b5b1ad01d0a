#pragma once

#include <vector>

#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "ZibboCore/ZibboMarkdown.h"

namespace CorvelleUI {

// The blocks of one reply (or any text in the reply dialect), one row per block keyed by its
// position, for the reply view. Each new `text` is parsed again: rows whose block is unchanged
// stay, changed rows report a change, new rows are inserted and rows past a shorter text are
// removed; there is no reset, so a reveal tick touches only the growing last rows. The reveal tail
// (`wordAlphas`, `blockAlpha`) reaches the last row only. Main thread.
class ZibboMarkdownBlockModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString messageId READ messageId WRITE setMessageId NOTIFY messageIdChanged)
    Q_PROPERTY(QStringList savedDraftIds READ savedDraftIds WRITE setSavedDraftIds NOTIFY savedDraftIdsChanged)
    Q_PROPERTY(QVariantList wordAlphas READ wordAlphaList WRITE setWordAlphaList NOTIFY tailChanged)
    // Below 0: no block is fading in.
    Q_PROPERTY(qreal blockAlpha READ blockAlpha WRITE setBlockAlpha NOTIFY tailChanged)
    // 0 for a reply, 1 inside a note card's body, 2 inside a card nested in that body; note
    // drafts deeper than one nested card are shown as code.
    Q_PROPERTY(int nestingLevel READ nestingLevel WRITE setNestingLevel NOTIFY nestingLevelChanged)
    // Above 0: at most this many blocks of the text's first `byteLimit` bytes are shown, the last
    // of them saying that the rest is left out, so a long text another member wrote never makes
    // thousands of rows, or lays out megabytes, at once. 0: all of it.
    Q_PROPERTY(int blockLimit READ blockLimit WRITE setBlockLimit NOTIFY blockLimitChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "heading", "paragraph", "quote", "bullets", "numbers", "code",
                                     // "rule", "table", "note", "email", "event"
        TextRole, // heading, paragraph, quote and code text
        LevelRole, // heading level 1...3
        ItemsRole, // list items (QStringList)
        HeadersRole, // table headers (QStringList)
        RowsRole, // table rows (list of QStringList, each as long as the headers)
        CellsRole, // table cells row by row, headers first: { "text", "row" (-1 for headers), "column" }
        DraftIdRole, // notes, e-mails, events: message id, "#", position
        TitleRole, // note title
        BodyRole, // note body
        IsSavedRole, // a note whose draft id is in savedDraftIds
        DraftRole, // e-mails and events: the draft with its id replaced by the draft id
        GapAboveRole, // 0 for the first block, 10 above headings and notes, 6 above the rest
        NumberColumnWidthRole, // numbered lists: 8 × digits of the item count + 6
        TailAlphasRole, // the last block's fading words (QList<qreal>), empty elsewhere
        BlockOpacityRole, // the last block's opacity while it fades in as a whole, else 1
        BlockOffsetRole, // how far it sits below its place meanwhile: (1 − opacity) × 4
    };
    Q_ENUM(Role)

    explicit ZibboMarkdownBlockModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString text() const { return text_; }
    void setText(const QString& text);
    QString messageId() const { return messageId_; }
    void setMessageId(const QString& messageId);
    QStringList savedDraftIds() const { return savedDraftIds_; }
    void setSavedDraftIds(const QStringList& ids);
    QList<qreal> wordAlphas() const { return wordAlphas_; }
    void setWordAlphas(const QList<qreal>& alphas);
    QVariantList wordAlphaList() const;
    void setWordAlphaList(const QVariantList& alphas);
    qreal blockAlpha() const { return blockAlpha_; }
    void setBlockAlpha(qreal alpha);
    int nestingLevel() const { return nestingLevel_; }
    void setNestingLevel(int level);
    int blockLimit() const { return blockLimit_; }
    void setBlockLimit(int limit);

    // The last block shown when `blockLimit` cuts a text short.
    static constexpr const char* leftOutNotice = "The rest is too long to show here.";
    static constexpr std::size_t byteLimit = 64 * 1024;

    // The number column of a numbered list of `count` items (an empty list counts as one).
    static int numberColumnWidth(std::size_t count);

Q_SIGNALS:
    void textChanged();
    void messageIdChanged();
    void savedDraftIdsChanged();
    void tailChanged();
    void nestingLevelChanged();
    void blockLimitChanged();
    void countChanged();

private:
    QString draftId(int row) const;
    static QVariantList cells(const ZibboCore::ZibboMarkdown::Table& table);
    bool showsNoteAsCode() const;
    void reparse();
    void tailMoved(int previousLast);
    void changedWhere(bool (*kind)(const ZibboCore::ZibboMarkdown::Block&), const QList<int>& roles);

    QString text_;
    QString messageId_;
    QStringList savedDraftIds_;
    QList<qreal> wordAlphas_;
    qreal blockAlpha_ = -1;
    int nestingLevel_ = 0;
    int blockLimit_ = 0;
    std::vector<ZibboCore::ZibboMarkdown::Block> blocks_;
};

} // namespace CorvelleUI
