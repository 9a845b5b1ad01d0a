#pragma once

#include <vector>

#include <QDateTime>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Assistant/ActionCardModel.h"
#include "Support/Date.h"

namespace CorvelleUI {

// The state behind the card of a proposed meeting: the editable title, start, invitees and
// notes, whether a start is known, and the flags and texts
// the card derives from them, the draft and the drafts' committed set. Made once per draft
// id by the drafts object and kept for its life, filled from the draft when made, never again.
// Adding hands the edited draft to the drafts object; nothing here writes calendar data. Main
// thread only.
class EventActionCardModel : public ActionCardModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The drafts make the card models")
    Q_PROPERTY(QString whenCaption MEMBER whenCaptionText CONSTANT)
    Q_PROPERTY(QString setTimeNote MEMBER setTimeText CONSTANT)
    Q_PROPERTY(QString inviteesHint MEMBER inviteesHintText CONSTANT)
    Q_PROPERTY(QString checkAddressNote MEMBER checkAddressText CONSTANT)
    Q_PROPERTY(QString invitesNote MEMBER invitesNoteText CONSTANT)
    // The start as the "WHEN" field shows it: "Thu 9 Jul 2026, 2:00 PM".
    Q_PROPERTY(QString startText READ startText NOTIFY startChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    // In local time. Writing it is the user's choice of a start, which makes `hasStart` true.
    Q_PROPERTY(QDateTime start READ startDateTime WRITE chooseStart NOTIFY startChanged)
    Q_PROPERTY(bool hasStart READ hasStart NOTIFY startChanged)
    Q_PROPERTY(QString invitees READ invitees WRITE setInvitees NOTIFY inviteesChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY notesChanged)
    Q_PROPERTY(bool titleMarked READ titleMarked CONSTANT)
    Q_PROPERTY(bool inviteesMarked READ inviteesMarked NOTIFY derivedChanged)
    Q_PROPERTY(bool addressWarningVisible READ addressWarningVisible NOTIFY derivedChanged)
    Q_PROPERTY(bool setTimeVisible READ setTimeVisible NOTIFY startChanged)
    Q_PROPERTY(bool invitesNoteVisible READ invitesNoteVisible NOTIFY derivedChanged)

public:
    static constexpr const char* headerTitle = "Schedule";
    static constexpr const char* headerSymbol = "calendar";
    static constexpr const char* whenCaption = "WHEN";
    static constexpr const char* setTimeNote = "set a time";
    static constexpr const char* inviteesHint = "Emails, comma-separated";
    static constexpr const char* checkAddressNote = "Check the address format";
    static constexpr const char* addLabel = "Add to calendar";
    static constexpr const char* addSymbol = "calendar.badge.plus";
    static constexpr const char* openedLabel = "Opened in your calendar";
    static constexpr const char* onCalendarLabel = "On the calendar";
    static constexpr const char* doneSymbol = "checkmark";
    static constexpr const char* invitesNote = "Your calendar opens to add this — confirm there to send the invites.";
    static constexpr const char* commitFailedText
        = "Couldn't reach your calendar — set a default calendar app in your desktop's settings.";

    // Filled from `draft`; a draft without a start leaves `start` at `now`. Follows `viewModel`,
    // its parent.
    EventActionCardModel(ZibboCore::EventDraft draft, ZibboDrafts& drafts, Support::Date now);

    const ZibboCore::EventDraft& draft() const { return draft_; }
    QString title() const { return title_; }
    void setTitle(const QString& text);
    Support::Date start() const { return start_; }
    QDateTime startDateTime() const;
    QString startText() const;
    bool hasStart() const { return hasStart_; }
    // The user's pick: a different start than the current one also marks the start as known.
    void chooseStart(const QDateTime& start);
    void chooseStart(Support::Date start);
    QString invitees() const { return invitees_; }
    void setInvitees(const QString& text);
    QString notes() const { return notes_; }
    void setNotes(const QString& text);

    bool committed() const override { return derived_.committed; }
    bool titleMarked() const { return provenanceIs(draft_.provenance, "title", "inferred"); }
    bool inviteesMarked() const { return derived_.inviteesMarked; }
    bool addressWarningVisible() const { return derived_.addressWarningVisible; }
    bool setTimeVisible() const { return !hasStart_; }
    bool invitesNoteVisible() const { return !derived_.committed && derived_.hasAttendees; }
    bool commitEnabled() const override { return !derived_.committed && derived_.hasStart; }
    QString commitText() const override;
    QString commitSymbol() const override { return QString::fromUtf8(derived_.committed ? doneSymbol : addSymbol); }

    // The invitee entries as the calendar gets them: "me" becomes the user's own address, or
    // is left out when there is none; invalid entries are passed on.
    std::vector<std::string> attendees() const;
    // The draft as the user left it: title and notes untrimmed, the chosen start, an end that
    // keeps the proposed length, the attendees above.
    ZibboCore::EventDraft editedDraft() const;
    // Hands the edited draft to the drafts object: false with the error line when the calendar
    // did not take it; false and nothing else while no start is known.
    Q_INVOKABLE bool addToCalendar();

Q_SIGNALS:
    void titleChanged();
    void startChanged();
    void inviteesChanged();
    void notesChanged();

protected:
    void checkGrounding() override;
    void refresh() override;

private:
    struct Derived {
        bool committed = false;
        bool hasStart = false;
        bool hasAttendees = false;
        bool inviteesMarked = false;
        bool addressWarningVisible = false;
        bool operator==(const Derived&) const = default;
    };

    Derived derive() const;

    ZibboCore::EventDraft draft_;
    QString title_;
    Support::Date start_;
    bool hasStart_ = false;
    QString invitees_;
    QString notes_;
    const QString whenCaptionText = QString::fromUtf8(whenCaption);
    const QString setTimeText = QString::fromUtf8(setTimeNote);
    const QString inviteesHintText = QString::fromUtf8(inviteesHint);
    const QString checkAddressText = QString::fromUtf8(checkAddressNote);
    const QString invitesNoteText = QString::fromUtf8(invitesNote);
    // Whether a "grounded:" claim for the invitees fails against the cited recordings; read
    // when the sources change, not on each keystroke.
    bool claimedGroundingFails_ = false;
    Derived derived_;
};

} // namespace CorvelleUI
