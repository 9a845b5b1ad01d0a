#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Library/NotepadViewModel.h"

namespace CorvelleUI {

// The notes page's own state over its model: which note is selected, whether its body is being
// edited, the folder editor's draft, and the texts the workspace shows. Nothing chosen, or the
// chosen note gone from the page, selects the page's first row. A note "New note" made opens in
// the editor once the list shows it. The lists' own indexes are complete only after their change
// signals return, so what is read from them is worked out once control is back in the event loop.
// UI thread only; one per notes page.
class NotepadPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CorvelleUI::NotepadViewModel* model READ model WRITE setModel NOTIFY modelChanged)
    // The note the user chose; empty for none.
    Q_PROPERTY(QString chosenID READ chosenID WRITE setChosenID NOTIFY chosenIDChanged)
    // The selected note's row on the page and id: -1 and empty when the page lists none.
    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedNoteID READ selectedNoteID NOTIFY selectionChanged)
    // Whether the selected note's body shows as a plain editor instead of rendered.
    Q_PROPERTY(bool editingBody READ editingBody WRITE setEditingBody NOTIFY editingBodyChanged)
    // The folder editor: "", "creating" or "renaming" (of `renamingID`), with the name as typed.
    Q_PROPERTY(QString folderEdit READ folderEdit NOTIFY folderEditChanged)
    Q_PROPERTY(QString renamingID READ renamingID NOTIFY folderEditChanged)
    Q_PROPERTY(QString folderDraft READ folderDraft WRITE setFolderDraft NOTIFY folderDraftChanged)
    // The selected folder's name, else "All notes", and how many notes it lists.
    Q_PROPERTY(QString workspaceTitle READ workspaceTitle NOTIFY workspaceChanged)
    Q_PROPERTY(QString workspaceCountLabel READ workspaceCountLabel NOTIFY workspaceChanged)
    // The line the list shows when it has no row.
    Q_PROPERTY(QString emptyListText READ emptyListText NOTIFY workspaceChanged)
    // Whether the page shows its columns: some note or some folder exists.
    Q_PROPERTY(bool hasColumns READ hasColumns NOTIFY workspaceChanged)
    // Counts each time the rows were read again, so that what reads them by row follows.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    explicit NotepadPageState(QObject* parent = nullptr);

    static constexpr const char* allNotesTitle = "All notes";

    NotepadViewModel* model() const { return model_; }
    void setModel(NotepadViewModel* model);
    QString chosenID() const { return chosenID_; }
    void setChosenID(const QString& id);
    int selectedRow() const { return selectedRow_; }
    QString selectedNoteID() const { return selectedNoteID_; }
    bool editingBody() const { return editingBody_; }
    void setEditingBody(bool editing);
    QString folderEdit() const { return folderEdit_; }
    QString renamingID() const { return renamingID_; }
    QString folderDraft() const { return folderDraft_; }
    void setFolderDraft(const QString& draft);
    QString workspaceTitle() const { return workspaceTitle_; }
    QString workspaceCountLabel() const;
    QString emptyListText() const;
    bool hasColumns() const;
    int revision() const { return revision_; }

    // "1 note", "25 notes".
    Q_INVOKABLE static QString countLabel(qint64 count);
    // A value of the selected note's row by role name; empty when none is selected.
    Q_INVOKABLE QVariant noteValue(const QString& role) const;
    // Makes a note, chooses it and opens it in the editor as soon as the list shows it.
    Q_INVOKABLE void newNote();
    // Chooses the note the model asks the page to open, and clears the request.
    Q_INVOKABLE void takeOverReveal();
    // Back to the rendered note, written now; nothing when no edit is open.
    Q_INVOKABLE void endBodyEdit();
    Q_INVOKABLE void startCreatingFolder();
    // Starts renaming with the folder's name as the draft; an id that is no folder starts nothing.
    Q_INVOKABLE void startRenamingFolder(const QString& id);
    // Once per edit (Return followed by the loss of focus commits a single time): renames, or
    // creates and selects the new folder. A rename of a folder removed meanwhile is dropped.
    Q_INVOKABLE void commitFolderEdit();
    Q_INVOKABLE void cancelFolderEdit();
    // Works out the selection and the workspace texts now; the page's signals ask for it later.
    void refresh();

Q_SIGNALS:
    void modelChanged();
    void chosenIDChanged();
    void selectionChanged();
    void editingBodyChanged();
    void folderEditChanged();
    void folderDraftChanged();
    void workspaceChanged();
    void revisionChanged();

private:
    void refreshLater();
    void setFolderEdit(const QString& edit, const QString& renamingID);
    void editIfJustMade();

    QPointer<NotepadViewModel> model_;
    QList<QMetaObject::Connection> connections_;
    bool refreshPosted_ = false;
    QString chosenID_;
    int selectedRow_ = -1;
    QString selectedNoteID_;
    bool editingBody_ = false;
    // The note "New note" made, until the list selects it.
    QString editWhenSelected_;
    QString folderEdit_;
    QString renamingID_;
    QString folderDraft_;
    QString workspaceTitle_ = QString::fromLatin1(allNotesTitle);
    int revision_ = 0;
};

} // namespace CorvelleUI
