#pragma once

#include <functional>

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// One row of a hub list: its id, unique within the list, and its values, one per role of the
// model in the order of the model's role names.
struct HubListRow {
    QString id;
    QList<QVariant> values;

    bool operator==(const HubListRow&) const = default;
};

} // namespace CorvelleUI

// Its members move as bytes, so a growing list moves its rows in blocks.
Q_DECLARE_TYPEINFO(CorvelleUI::HubListRow, Q_RELOCATABLE_TYPE);

namespace CorvelleUI {

// The base of every list in the hub: rows keyed by a string id, each with the values of the
// roles the derived model names. `setRows` turns a new list into the fewest changes it can
// find by id: rows gone are removed, new rows inserted, rows in a new place moved, and rows
// whose values differ report exactly the roles that changed. Giving the same rows again sends
// nothing, and the model never resets: a list that shares no id with the one on show (a new
// page, a new filter) is one removal and one insertion, or, for a list that asks for it with
// `setRewritesUnrelatedLists`, a change of the rows in place. Main thread.
class HubListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a list is made by its page's model")
    // The number of rows.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles {
        idRole = Qt::UserRole, // the row's id (QString)
        firstRowRole, // the first role a derived model names; its roles follow in order
    };
    Q_ENUM(Roles)

    // `roleNames` are the names of the derived model's roles, the first one at `firstRowRole`.
    explicit HubListModel(QList<QByteArray> roleNames, QObject* parent = nullptr);

    int count() const { return static_cast<int>(rows_.size()); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Shows `rows`, in their order, as the changes described above. A row whose id came
    // earlier in `rows` is left out; a row with fewer values than the model has roles reads
    // the missing ones as invalid.
    void setRows(QList<HubListRow> rows);
    // Shows `rows` as a list that replaces the one on show (a new search): the leading rows
    // both lists share, in the same places, stay (those whose values differ report the roles that
    // changed), and what follows them goes in one removal and one insertion. A view showing the
    // top of the list keeps the items it made for the shared rows as they were. Repeated ids are
    // left out as by `setRows`.
    void replaceRows(QList<HubListRow> rows);
    // Adds `rows` after the last one (a further fetch of a long list); rows whose id is
    // already shown are left out.
    void appendRows(QList<HubListRow> rows);
    const QList<HubListRow>& rows() const { return rows_; }

    // Whether a list that shares no id with the one on show takes the places of the rows shown:
    // one change of the rows both lists fill (their id among the roles), then one insertion or
    // one removal for the difference in length. A view then keeps the items it made and gives
    // them the new rows instead of destroying and making them again. For a paged list whose rows
    // keep no state of their own in the view; off by default.
    void setRewritesUnrelatedLists(bool rewrites) { rewritesUnrelated_ = rewrites; }

    // Where a view's request for further rows goes (a long list read by the store's cursor):
    // `canFetch` answers `canFetchMore`, `fetch` serves `fetchMore`. Without them the list
    // holds what it was given.
    void setFetching(std::function<bool()> canFetch, std::function<void()> fetch);
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The position of the row with that id, or -1.
    Q_INVOKABLE int rowOf(const QString& id) const;
    // The row's value of the role named `roleName`, invalid for an unknown row or role.
    Q_INVOKABLE QVariant valueAt(int row, const QString& roleName) const;

Q_SIGNALS:
    void countChanged();

private:
    // `setRows` while no row is shown.
    void fillEmpty(QList<HubListRow> rows);
    void removeMissing(const QHash<QString, qsizetype>& wanted);
    bool sharesNoRow(const QHash<QString, qsizetype>& wanted) const;
    void rewriteInPlace(QList<HubListRow> wanted);
    void reindex();
    QList<int> changedRoles(const HubListRow& shown, const HubListRow& wanted) const;

    QList<QByteArray> roleNames_;
    std::function<bool()> canFetch_;
    std::function<void()> fetch_;
    QList<HubListRow> rows_;
    QHash<QString, qsizetype> positions_;
    bool rewritesUnrelated_ = false;
};

} // namespace CorvelleUI
