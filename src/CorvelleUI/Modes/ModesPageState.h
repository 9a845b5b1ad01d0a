#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// The modes page's own state, which lives as long as the page and is kept nowhere: whether the
// selected user mode or lens shows in its editor, the two delete confirmations, the text of the
// field that adds an application, and the "Moved from" note of the last add. The events are the
// page's; each says what it does to the state. The keyboard focus stays in the views. UI thread.
class ModesPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool editing READ editing WRITE setEditing NOTIFY editingChanged)
    Q_PROPERTY(bool confirmingDelete READ confirmingDelete WRITE setConfirmingDelete NOTIFY confirmingDeleteChanged)
    Q_PROPERTY(bool confirmingLensDelete READ confirmingLensDelete WRITE setConfirmingLensDelete NOTIFY
            confirmingLensDeleteChanged)
    Q_PROPERTY(QString addAppBundleID READ addAppBundleID WRITE setAddAppBundleID NOTIFY addAppBundleIDChanged)
    // Empty while there is no note.
    Q_PROPERTY(QString movedFromNote READ movedFromNote NOTIFY movedFromNoteChanged)

public:
    explicit ModesPageState(QObject* parent = nullptr);

    bool editing() const { return editing_; }
    bool confirmingDelete() const { return confirmingDelete_; }
    bool confirmingLensDelete() const { return confirmingLensDelete_; }
    QString addAppBundleID() const { return addAppBundleID_; }
    QString movedFromNote() const { return movedFromNote_; }
    void setEditing(bool editing);
    void setConfirmingDelete(bool confirming);
    void setConfirmingLensDelete(bool confirming);
    void setAddAppBundleID(const QString& text);

    // A family segment: editing off.
    Q_INVOKABLE void familyClicked();
    // "New mode" or "New lens": editing on.
    Q_INVOKABLE void newItemClicked();
    // A sidebar row: editing off.
    Q_INVOKABLE void rowClicked();
    // "Duplicate" in a row's menu, "Edit" or "Duplicate & Edit" in a detail header: editing on.
    Q_INVOKABLE void editRequested();
    // Cancel or Save in an editor: editing off.
    Q_INVOKABLE void editorClosed();
    // A delete button of a mode or a lens: its confirmation on.
    Q_INVOKABLE void deleteRequested(bool lens);
    // "Delete" in either confirmation: editing off and the confirmation closed.
    Q_INVOKABLE void deleteConfirmed();
    // Either confirmation closed without deleting: only its flag off.
    Q_INVOKABLE void confirmationClosed();
    // The mode selection changed (to anything): the note goes.
    Q_INVOKABLE void modeSelectionChanged();
    // An add went through: the note shows the mode the application used before (none: no note).
    Q_INVOKABLE void appAdded(const QString& movedFrom);

Q_SIGNALS:
    void editingChanged();
    void confirmingDeleteChanged();
    void confirmingLensDeleteChanged();
    void addAppBundleIDChanged();
    void movedFromNoteChanged();

private:
    void setMovedFromNote(const QString& note);

    bool editing_ = false;
    bool confirmingDelete_ = false;
    bool confirmingLensDelete_ = false;
    QString addAppBundleID_;
    QString movedFromNote_;
};

} // namespace CorvelleUI
