#pragma once

#include <vector>

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Assistant/ZibboChatRows.h"

namespace CorvelleUI {

// The chat's rows for the message list, one per message, oldest first. A new list is applied by
// message id: rows whose ids stay in place are updated where they changed, the rest are removed
// and inserted, so an appended message adds one row and a reload that only adds the reply keeps
// the question's row. Main thread only.
class ZibboChatRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The chat's rows come from the assistant's view model")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles {
        // The message's id.
        MessageIdRole = Qt::UserRole + 1,
        // "user" or "assistant".
        RoleRole,
        // The message as stored.
        ContentRole,
        // "Today", "Yesterday", "3 Mar"; empty except on the first message of a day.
        DayLabelRole,
        // "first", "grouped" or "senderChange": the gap above the row.
        SpacingRole,
        // Whether the row starts a run of one sender.
        FirstOfRunRole,
        // "9:05 PM".
        TimeLabelRole,
        // The cited recordings: a list of { id, kind, title, dateLabel }.
        SourcesRole,
        // An assistant message that is the model-failure text, drawn as an error.
        ErrorReplyRole,
    };
    Q_ENUM(Roles)

    explicit ZibboChatRowsModel(QObject* parent = nullptr);

    void setRows(std::vector<ZibboChatRows::ChatRow> rows, const Support::Calendar& calendar);
    const std::vector<ZibboChatRows::ChatRow>& rows() const { return rows_; }
    int count() const { return static_cast<int>(rows_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    struct Labels {
        QString time;
        QVariantList sources;
    };
    static Labels labelsFor(const ZibboChatRows::ChatRow& row, const Support::Calendar& calendar);

    std::vector<ZibboChatRows::ChatRow> rows_;
    std::vector<Labels> labels_;
};

} // namespace CorvelleUI
