#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Assistant/DraftTypes.h"
#include "Store/ChatRecords.h"
#include "Support/Date.h"

namespace Support {
class Executor;
class MainQueue;
} // namespace Support

namespace CorvelleUI {

class EmailActionCardModel;
class EventActionCardModel;

// The side of an assistant chat that carries out the drafts a reply proposes: the three sets of
// draft ids the reply view and its cards read (saved notes, committed e-mails and events,
// dismissed cards), the user's own address, the cards' state, and the operations that carry a
// draft out exactly once through the injected closures. The sets only grow for the life of the
// instance, except for a commit that failed after all.
//
// Main thread only: every member is called there and every signal is emitted there. The
// closures are called there, synchronously, except a note's write, which runs on the executor
// when there is one (with its main queue) and lands back here while the instance lives.
class ZibboDrafts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The drafts are made with the assistant's view model")
    Q_PROPERTY(QStringList savedDraftIDs READ savedDraftIDs WRITE setSavedDraftIDs NOTIFY savedDraftIDsChanged)
    Q_PROPERTY(QStringList committedActionIDs READ committedActionIDs WRITE setCommittedActionIDs NOTIFY
            committedActionIDsChanged)
    Q_PROPERTY(QStringList dismissedActionIDs READ dismissedActionIDs WRITE setDismissedActionIDs NOTIFY
            dismissedActionIDsChanged)
    // Empty when the application knows no address for the user.
    Q_PROPERTY(QString selfEmail READ selfEmailText NOTIFY selfEmailChanged)
    // The desktop's reduce-motion setting, which the application keeps current; the cards
    // appear, go and swap symbols without animation while it is on.
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)

public:
    // The closures the application injects. Each is called on the main thread, blocks only
    // briefly and does not throw; an unset closure counts as a failure (or as no text).
    struct Actions {
        // Stores a new note recording; false when the store fails. Called on the executor when
        // there is one (and its main queue), else on the main thread.
        std::function<bool(const std::string& title, const std::string& content)> saveNote;
        // Hands the draft to the mail composer with the user's own address for "me"; true when
        // the composer was opened.
        std::function<bool(const ZibboCore::EmailDraft& draft, const std::optional<std::string>& selfEmail)> sendEmail;
        // Adds the draft to the calendar; true when it was added or handed to the calendar.
        std::function<bool(const ZibboCore::EventDraft& draft)> scheduleEvent;
        // A recording's stored text, for the grounded-recipient check.
        ZibboCore::RecordingTextReader recordingText;
        // The clock an event card without a proposed start starts at; the system's when unset.
        std::function<Support::Date()> now;
    };

    explicit ZibboDrafts(Actions actions, std::shared_ptr<Support::Executor> executor = {},
        std::shared_ptr<Support::MainQueue> mainQueue = {}, QObject* parent = nullptr);
    ~ZibboDrafts() override;

    // The sets in the order ids entered them, each id once.
    QStringList savedDraftIDs() const { return savedDraftIDs_; }
    QStringList committedActionIDs() const { return committedActionIDs_; }
    QStringList dismissedActionIDs() const { return dismissedActionIDs_; }
    // The reply view and its cards write the sets too; a write drops repeated ids.
    void setSavedDraftIDs(const QStringList& ids);
    void setCommittedActionIDs(const QStringList& ids);
    void setDismissedActionIDs(const QStringList& ids);

    const std::optional<std::string>& selfEmail() const { return selfEmail_; }
    // An empty or blank address counts as none.
    void setSelfEmail(std::optional<std::string> address);
    QString selfEmailText() const { return QString::fromStdString(selfEmail_.value_or("")); }

    bool reduceMotion() const { return reduceMotion_; }
    void setReduceMotion(bool reduce);

    // The state of the card for `draft`, by the draft's id: made and filled from the draft the
    // first time it is asked for, then the same object (the draft given later is not read
    // again) for this object's life, so edits outlive the card's view. Owned here.
    EmailActionCardModel& emailCard(const ZibboCore::EmailDraft& draft);
    EventActionCardModel& eventCard(const ZibboCore::EventDraft& draft);
    // The same for QML, from a QVariant holding the draft; null for anything else.
    Q_INVOKABLE QObject* emailCard(const QVariant& draft);
    Q_INVOKABLE QObject* eventCard(const QVariant& draft);

    // Saves a note draft once: true at once when the id is already saved; otherwise `saveNote`,
    // and on success the id enters `savedDraftIDs`. False leaves the set unchanged. With an
    // executor the id enters the set at once and leaves it again if the write failed.
    Q_INVOKABLE bool saveNoteDraft(const QString& id, const QString& title, const QString& content);
    // Hands an e-mail draft to the composer once, with `selfEmail`; keyed by the draft's `id` in
    // `committedActionIDs`.
    bool sendEmailDraft(const ZibboCore::EmailDraft& draft);
    // The same for QML: `draft` holds a `ZibboCore::EmailDraft`; anything else is false.
    Q_INVOKABLE bool sendEmailDraft(const QVariant& draft);
    // Adds an event draft to the calendar once; keyed like e-mails.
    bool scheduleEventDraft(const ZibboCore::EventDraft& draft);
    Q_INVOKABLE bool scheduleEventDraft(const QVariant& draft);
    // Inserts the id into `dismissedActionIDs`.
    Q_INVOKABLE void dismissAction(const QString& id);
    // The e-mail or event draft did not reach the mail client or calendar after all: its id
    // leaves `committedActionIDs`, so that its card offers the commit again.
    void draftActionFailed(const std::string& draftID);

    // Whether an e-mail draft's recipients need the user's look: someone other than "me" is
    // addressed and the "to" provenance is not a grounding that checks out against one of the
    // cited recordings (read through `recordingText`).
    bool recipientsNeedReview(
        const ZibboCore::EmailDraft& draft, const std::vector<Store::ZibboSource>& citedSources = {}) const;
    // The same for QML; `citedSources` as `citedSourcesFrom` reads it.
    Q_INVOKABLE bool recipientsNeedReview(const QVariant& draft, const QVariant& citedSources = {}) const;
    // The same rule for an event draft's invitees, under the "attendees" provenance.
    bool attendeesNeedReview(
        const ZibboCore::EventDraft& draft, const std::vector<Store::ZibboSource>& citedSources = {}) const;

Q_SIGNALS:
    void savedDraftIDsChanged();
    void committedActionIDsChanged();
    void dismissedActionIDsChanged();
    void selfEmailChanged();
    void reduceMotionChanged();

private:
    // What a note's write reaches this object through: gone with the instance.
    struct Lifetime {
        ZibboDrafts* drafts = nullptr;
    };
    bool commit(const std::string& draftID, const std::function<bool()>& carryOut);

    Actions actions_;
    std::shared_ptr<Support::Executor> executor_;
    std::shared_ptr<Support::MainQueue> mainQueue_;
    std::shared_ptr<Lifetime> lifetime_;
    QStringList savedDraftIDs_;
    QStringList committedActionIDs_;
    QStringList dismissedActionIDs_;
    std::optional<std::string> selfEmail_;
    bool reduceMotion_ = false;
    // Children of this object, by draft id.
    QHash<QString, EmailActionCardModel*> emailCards_;
    QHash<QString, EventActionCardModel*> eventCards_;
};

} // namespace CorvelleUI
