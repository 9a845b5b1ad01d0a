#pragma once

#include <QAbstractListModel>

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "ChannelsKit/ChannelRows.h"
#include "Support/Date.h"

namespace CorvelleUI {

// The chat messages of one channel page, oldest first, keyed by id. Every change is the
// smallest one that says it: a live message is one row insert, an older page one insert at the
// front, an edit one dataChanged. UI thread.
class ChannelMessageListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Roles {
        IdRole = Qt::UserRole + 1, // the message's id ("temp-…" while a send is in flight)
        ContentRole, // the text as written
        UserIDRole, // the author's user id
        CreatedAtRole, // the server's timestamp text; empty while sending
        AuthorKindRole, // "member" or "zibbo"
    };

    explicit ChannelMessageListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<ChannelsKit::ChannelMessage>& rows() const { return rows_; }
    // Each row's `createdAt` as an instant, parsed once when the row came in; none when it has
    // none or it does not parse.
    const std::vector<std::optional<Support::Date>>& instants() const { return instants_; }
    std::optional<std::size_t> indexOf(const std::string& id) const;
    bool contains(const std::string& id) const { return ids_.contains(id); }

    void append(ChannelsKit::ChannelMessage message);
    // Older rows before the first one, in one insert.
    void prepend(std::vector<ChannelsKit::ChannelMessage> older);
    // `rows` before the row at `at`, in one insert.
    void insertAt(std::size_t at, std::vector<ChannelsKit::ChannelMessage> rows);
    void replace(std::size_t row, ChannelsKit::ChannelMessage message);
    void removeID(const std::string& id);
    void resetRows(std::vector<ChannelsKit::ChannelMessage> rows);
    // Keeps the first `keep` rows and puts `rows` after them.
    void replaceFrom(std::size_t keep, std::vector<ChannelsKit::ChannelMessage> rows);

private:
    void rebuildIDs();
    static std::vector<std::optional<Support::Date>> instantsOf(const std::vector<ChannelsKit::ChannelMessage>& rows);

    std::vector<ChannelsKit::ChannelMessage> rows_;
    // The ids held, so that the feed's test for a known message reads no rows.
    std::unordered_multiset<std::string> ids_;
    std::vector<std::optional<Support::Date>> instants_;
};

} // namespace CorvelleUI
