#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Assistant/ActionCardModel.h"

namespace CorvelleUI {

// The state behind the card of a proposed e-mail: the editable To, subject and body, and every
// flag and text the card derives from them, the draft, the user's own address and the drafts'
// committed set. The drafts object makes one per draft id and keeps it for its own life, so
// edits outlive the card's view; it is filled from the draft when made, never again. Sending
// hands the edited draft to the drafts object; nothing here composes a message. Main thread only.
class EmailActionCardModel : public ActionCardModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The drafts make the card models")
    Q_PROPERTY(QString confirmRecipientNote MEMBER confirmRecipientText CONSTANT)
    Q_PROPERTY(QString to READ to WRITE setTo NOTIFY toChanged)
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY subjectChanged)
    Q_PROPERTY(QString bodyText READ bodyText WRITE setBodyText NOTIFY bodyTextChanged)
    // The draft's recipients with "me" replaced by the own address, or left out without one.
    Q_PROPERTY(QString draftToText READ draftToText NOTIFY derivedChanged)
    Q_PROPERTY(bool needsReview READ needsReview NOTIFY derivedChanged)
    Q_PROPERTY(bool toMarked READ toMarked NOTIFY derivedChanged)
    Q_PROPERTY(bool subjectMarked READ subjectMarked CONSTANT)
    // The amber line under the To field, empty when none shows.
    Q_PROPERTY(QString toNote READ toNote NOTIFY derivedChanged)
    Q_PROPERTY(bool confirmRecipientVisible READ confirmRecipientVisible NOTIFY derivedChanged)
    Q_PROPERTY(bool sendBlocked READ sendBlocked NOTIFY derivedChanged)

public:
    static constexpr const char* headerTitle = "Send email";
    static constexpr const char* headerSymbol = "envelope";
    static constexpr const char* setYourEmailNote = "Set your email in Settings › Your email";
    static constexpr const char* checkAddressNote = "Check the address format";
    static constexpr const char* confirmRecipientNote = "Confirm the recipient";
    static constexpr const char* sendLabel = "Send email";
    static constexpr const char* sendSymbol = "paperplane.fill";
    static constexpr const char* sentLabel = "Sent via your mail client";
    static constexpr const char* doneSymbol = "checkmark";
    static constexpr const char* sendFailedText = "Couldn't open your mail client — try again.";

    // Filled from `draft`; follows `viewModel`, its parent.
    EmailActionCardModel(ZibboCore::EmailDraft draft, ZibboDrafts& drafts);

    const ZibboCore::EmailDraft& draft() const { return draft_; }
    QString to() const { return to_; }
    QString subject() const { return subject_; }
    QString bodyText() const { return bodyText_; }
    void setTo(const QString& text);
    void setSubject(const QString& text);
    void setBodyText(const QString& text);

    bool committed() const override { return derived_.committed; }
    QString draftToText() const { return derived_.draftToText; }
    bool needsReview() const { return derived_.needsReview; }
    bool toMarked() const { return derived_.toMarked; }
    bool subjectMarked() const { return provenanceIs(draft_.provenance, "subject", "inferred"); }
    QString toNote() const { return derived_.toNote; }
    bool confirmRecipientVisible() const { return derived_.confirmRecipientVisible; }
    bool sendBlocked() const { return derived_.sendBlocked; }
    bool commitEnabled() const override { return !derived_.committed && !derived_.sendBlocked; }
    QString commitText() const override { return QString::fromUtf8(derived_.committed ? sentLabel : sendLabel); }
    QString commitSymbol() const override { return QString::fromUtf8(derived_.committed ? doneSymbol : sendSymbol); }

    // The draft as the user left it: the To entries as typed (none when the field is empty),
    // the subject and body untrimmed, the id and provenance of the proposed draft.
    ZibboCore::EmailDraft editedDraft() const;
    // Hands the edited draft to the drafts object: false with the error line when the mail client
    // did not open; false and nothing else while sending is blocked; true at once when sent.
    Q_INVOKABLE bool send();

Q_SIGNALS:
    void toChanged();
    void subjectChanged();
    void bodyTextChanged();

protected:
    void checkGrounding() override;
    void refresh() override;

private:
    struct Derived {
        bool committed = false;
        bool needsReview = false;
        QString draftToText;
        bool toMarked = false;
        QString toNote;
        bool confirmRecipientVisible = false;
        bool sendBlocked = false;
        bool operator==(const Derived&) const = default;
    };

    Derived derive() const;

    ZibboCore::EmailDraft draft_;
    const QString confirmRecipientText = QString::fromUtf8(confirmRecipientNote);
    QString to_;
    QString subject_;
    QString bodyText_;
    // Read from the recordings when the cited sources change, not on each keystroke.
    bool needsReview_ = false;
    bool claimedGroundingFails_ = false;
    Derived derived_;
};

} // namespace CorvelleUI
