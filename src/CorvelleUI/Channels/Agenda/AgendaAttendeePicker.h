#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

#include <string>
#include <vector>

namespace CorvelleUI {

class ChannelAgendaViewModel;

// The meeting editor's attendees section: the channel's members as chips to tick, the outside
// addresses the draft invites, and the captions that ask for a pick or a teammate. Owned by its
// agenda, whose draft it edits; every change is announced as the agenda's `changed`. UI thread.
class AgendaAttendeePicker final : public QObject {
    Q_OBJECT
    // Rows of three member chips: userID, name, initials, selected.
    Q_PROPERTY(QVariantList memberChipRows READ memberChipRows NOTIFY changed)
    // Rows of two outside addresses.
    Q_PROPERTY(QVariantList externalRows READ externalRows NOTIFY changed)
    Q_PROPERTY(bool needsTeammate READ needsTeammate NOTIFY changed)
    Q_PROPERTY(bool showPickCaption READ showPickCaption NOTIFY changed)
    Q_PROPERTY(bool showInvite READ showInvite NOTIFY changed)

public:
    explicit AgendaAttendeePicker(ChannelAgendaViewModel& agenda);

    Q_INVOKABLE bool isAttendee(const QString& id) const;
    // The draft's outside addresses, sorted.
    std::vector<std::string> externalEmails() const;
    // A type not open to the whole channel needs someone besides the user.
    bool needsTeammate() const;
    // A participants-only type asks who is in the meeting.
    bool showPickCaption() const;
    bool showInvite() const;
    // A member id or an address in or out of the draft.
    void toggle(const std::string& entry);
    // An outside address joins the draft once, whatever its case, while the user may edit it.
    void addEmail(const std::string& email);

    Q_INVOKABLE void toggleEntry(const QString& entry) { toggle(entry.toStdString()); }
    // Closes the draft and asks the application to invite someone.
    Q_INVOKABLE void inviteTeammate();

Q_SIGNALS:
    void changed();

private:
    QVariantList memberChipRows() const;
    QVariantList externalRows() const;

    ChannelAgendaViewModel& agenda_;
};

} // namespace CorvelleUI
