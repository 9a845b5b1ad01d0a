#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// The pointer's state over one list of rows: the row under the pointer, and the one row whose
// delete waits for its confirmation. A row's leave clears the hover only while it is still that
// row's (the next row's enter may come first); a confirmation moves from row to row and stays
// while the pointer leaves. Main thread; one per list view.
class RowPointerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The hovered row's id, empty for none.
    Q_PROPERTY(QString hoveredID READ hoveredID NOTIFY hoveredIDChanged)
    // The confirming row's id, empty for none.
    Q_PROPERTY(QString confirmingID READ confirmingID NOTIFY confirmingIDChanged)

public:
    explicit RowPointerState(QObject* parent = nullptr);

    QString hoveredID() const { return hoveredID_; }
    QString confirmingID() const { return confirmingID_; }

    // The pointer entered the row.
    Q_INVOKABLE void enter(const QString& id);
    // The pointer left the row: the hover ends only when it is still this row's.
    Q_INVOKABLE void leave(const QString& id);
    // The row's delete asks for its confirmation, taking it from any other row.
    Q_INVOKABLE void confirm(const QString& id);
    // "Keep": no row confirms any more.
    Q_INVOKABLE void keep();

Q_SIGNALS:
    void hoveredIDChanged();
    void confirmingIDChanged();

private:
    void setHovered(const QString& id);
    void setConfirming(const QString& id);

    QString hoveredID_;
    QString confirmingID_;
};

} // namespace CorvelleUI
