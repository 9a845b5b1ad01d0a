#include "CorvelleUI/Modes/ModesPageState.h"

namespace CorvelleUI {

ModesPageState::ModesPageState(QObject* parent)
    : QObject(parent)
{
}

void ModesPageState::setEditing(bool editing)
{
    if (editing_ == editing)
        return;
    editing_ = editing;
    Q_EMIT editingChanged();
}

void ModesPageState::setConfirmingDelete(bool confirming)
{
    if (confirmingDelete_ == confirming)
        return;
    confirmingDelete_ = confirming;
    Q_EMIT confirmingDeleteChanged();
}

void ModesPageState::setConfirmingLensDelete(bool confirming)
{
    if (confirmingLensDelete_ == confirming)
        return;
    confirmingLensDelete_ = confirming;
    Q_EMIT confirmingLensDeleteChanged();
}

void ModesPageState::setAddAppBundleID(const QString& text)
{
    if (addAppBundleID_ == text)
        return;
    addAppBundleID_ = text;
    Q_EMIT addAppBundleIDChanged();
}

void ModesPageState::setMovedFromNote(const QString& note)
{
    if (movedFromNote_ == note)
        return;
    movedFromNote_ = note;
    Q_EMIT movedFromNoteChanged();
}

void ModesPageState::familyClicked()
{
    setEditing(false);
}

void ModesPageState::newItemClicked()
{
    setEditing(true);
}

void ModesPageState::rowClicked()
{
    setEditing(false);
}

void ModesPageState::editRequested()
{
    setEditing(true);
}

void ModesPageState::editorClosed()
{
    setEditing(false);
}

void ModesPageState::deleteRequested(bool lens)
{
    if (lens)
        setConfirmingLensDelete(true);
    else
        setConfirmingDelete(true);
}

void ModesPageState::deleteConfirmed()
{
    setEditing(false);
    confirmationClosed();
}

void ModesPageState::confirmationClosed()
{
    setConfirmingDelete(false);
    setConfirmingLensDelete(false);
}

void ModesPageState::modeSelectionChanged()
{
    setMovedFromNote(QString());
}

void ModesPageState::appAdded(const QString& movedFrom)
{
    setMovedFromNote(movedFrom);
}

} // namespace CorvelleUI
