#pragma once

#include <optional>
#include <string>

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Calls/CallFollowUp.h"
#include "CorvelleUI/Calls/CallItem.h"
#include "CorvelleUI/Calls/CallRecapMail.h"
#include "CorvelleUI/Calls/CallsViewModel.h"
#include "CorvelleUI/Kit/HubListModel.h"

namespace CorvelleUI {

// The tabs of a call's page: the recap's sections, then Moments and Live notes when the call
// has them, then Transcript and Notes, always.
class CallTopics : public HubListModel {
public:
    enum Roles {
        labelRole = firstRowRole, // QString: the tab's text and accessible name
        symbolRole, // QString: the symbol's name
        tintRole, // QString: the token of the icon's colour while active
        kindRole, // QString: "recap", "moments", "liveNotes", "transcript" or "notes"
        titleRole, // QString: a recap section's canonical heading; empty otherwise
        bodyRole, // QString: a recap section's text
        bulletedRole, // bool: the body shows as a list of `items`
        heroRole, // bool: the body shows large and bright
        checkboxRole, // bool: the items carry an empty check box
        itemsRole, // QStringList: the body's items, their markers removed
    };
    CallTopics();
};

// What the page of one call shows, derived from the calls model's current row of `callID`
// once per change of that call (never per frame): the tabs, the moments with their excerpts,
// the transcript's timed lines in both versions, the notes' lines, the lens's name and the
// copied text. A call that leaves the current page keeps its last values and `present` turns
// false. UI thread.
class CallPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CorvelleUI::CallsViewModel* calls READ calls WRITE setCalls NOTIFY sourceChanged)
    Q_PROPERTY(QString callID READ callID WRITE setCallID NOTIFY sourceChanged)
    // Whether the current page of the calls holds the call.
    Q_PROPERTY(bool present READ present NOTIFY callChanged)
    Q_PROPERTY(QString title READ title NOTIFY callChanged)
    Q_PROPERTY(QString dateLabel READ dateLabel NOTIFY callChanged)
    Q_PROPERTY(QString durationLabel READ durationLabel NOTIFY callChanged)
    Q_PROPERTY(bool hasSummary READ hasSummary NOTIFY callChanged)
    Q_PROPERTY(bool needsRetry READ needsRetry NOTIFY callChanged)
    Q_PROPERTY(bool isLive READ isLive NOTIFY callChanged)
    // "Standard", the lens's name, or "Deleted lens".
    Q_PROPERTY(QString lensName READ lensName NOTIFY callChanged)
    Q_PROPERTY(CorvelleUI::HubListModel* topics READ topics CONSTANT)
    // One map per moment, earliest first: "millis", "stamp" ("02:05") and "excerpt" (empty when
    // no transcript line is near).
    Q_PROPERTY(QVariantList moments READ moments NOTIFY callChanged)
    // The transcript's timed lines, polished and raw; the raw ones only when they differ.
    Q_PROPERTY(QStringList transcriptLines READ transcriptLines NOTIFY callChanged)
    Q_PROPERTY(QStringList rawTranscriptLines READ rawTranscriptLines NOTIFY callChanged)
    Q_PROPERTY(bool hasDistinctRaw READ hasDistinctRaw NOTIFY callChanged)
    // One map per line: "text" and "isExpansion".
    Q_PROPERTY(QVariantList noteLines READ noteLines NOTIFY callChanged)
    Q_PROPERTY(QString liveNotes READ liveNotes NOTIFY callChanged)
    // The live notes as read: one map per line, "isHeader", "text" (a section's title or a
    // bullet's words) and "stamp" ("[02:05]" for a bullet with its call time, else empty).
    Q_PROPERTY(QVariantList liveNoteLines READ liveNoteLines NOTIFY callChanged)
    Q_PROPERTY(QString copiedText READ copiedText NOTIFY callChanged)
    // The e-mail recap: "Email recap" and its sheet.
    Q_PROPERTY(CorvelleUI::CallRecapMail* recapMail READ recapMail CONSTANT)
    // The follow-up e-mail and its card.
    Q_PROPERTY(CorvelleUI::CallFollowUp* followUp READ followUp CONSTANT)
    // Whether the share menu shows: there are channels to share the call to.
    Q_PROPERTY(bool hasShareTargets READ hasShareTargets NOTIFY callChanged)
    // Counts the derivations, so a binding over several values sees every change of the call.
    Q_PROPERTY(int derivations READ derivations NOTIFY callChanged)

public:
    explicit CallPageModel(QObject* parent = nullptr);

    CallsViewModel* calls() const { return calls_; }
    void setCalls(CallsViewModel* calls);
    const QString& callID() const { return callID_; }
    void setCallID(const QString& callID);

    bool present() const { return present_; }
    const std::optional<CallItem>& call() const { return call_; }
    QString title() const;
    QString dateLabel() const;
    QString durationLabel() const;
    bool hasSummary() const { return call_ && call_->summary.has_value(); }
    bool needsRetry() const { return call_ && call_->needsRetry; }
    bool isLive() const { return call_ && call_->isLive; }
    const QString& lensName() const { return lensName_; }
    HubListModel* topics() const { return topics_; }
    const QVariantList& moments() const { return moments_; }
    const QStringList& transcriptLines() const { return transcriptLines_; }
    const QStringList& rawTranscriptLines() const { return rawTranscriptLines_; }
    bool hasDistinctRaw() const { return !rawTranscriptLines_.isEmpty(); }
    const QVariantList& noteLines() const { return noteLines_; }
    QString liveNotes() const;
    const QVariantList& liveNoteLines() const { return liveNoteLines_; }
    const QString& copiedText() const { return copiedText_; }
    // How many times the call's values were derived (a changed call, not a redraw).
    int derivations() const { return derivations_; }

    // Puts the copied text on the clipboard through the calls model's `copyText`.
    Q_INVOKABLE void copyRecap() const;
    // The lens menu: "Standard" (empty id) then each lens; "checked" on the call's own.
    Q_INVOKABLE QVariantList lensMenu() const;
    // Re-analyses with another lens (an empty id is the standard analysis); the call's own
    // lens does nothing.
    Q_INVOKABLE void chooseLens(const QString& lensID) const;
    Q_INVOKABLE void retry() const;
    CallRecapMail* recapMail() const { return recapMail_; }
    CallFollowUp* followUp() const { return followUp_; }
    bool hasShareTargets() const { return hasShareTargets_; }
    // The share menu: one map per channel ("channelID", "title" "#name", "types": maps of
    // "typeID" (empty for none) and "title", the emoji before the name when there is one).
    Q_INVOKABLE QVariantList shareMenu() const;
    // Shares the call to the channel, as the meeting type (empty for none).
    Q_INVOKABLE void share(const QString& channelID, const QString& typeID) const;
    Q_INVOKABLE void deleteCall() const;

Q_SIGNALS:
    void sourceChanged();
    void callChanged();

private:
    void follow();
    void refresh();
    void derive(const CallItem& item);

    QPointer<CallsViewModel> calls_;
    QString callID_;
    QList<QMetaObject::Connection> connections_;
    HubListModel* topics_;
    bool present_ = false;
    std::optional<CallItem> call_;
    QString lensName_;
    QVariantList moments_;
    QStringList transcriptLines_;
    QStringList rawTranscriptLines_;
    QVariantList noteLines_;
    QVariantList liveNoteLines_;
    QString copiedText_;
    int derivations_ = 0;
    CallRecapMail* recapMail_ = nullptr;
    CallFollowUp* followUp_ = nullptr;
    bool hasShareTargets_ = false;
};

} // namespace CorvelleUI
