#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "AppCore/CallLens.h"
#include "CorvelleUI/Calls/CallItem.h"
#include "CorvelleUI/Calls/EmailRecapSendOutcome.h"
#include "CorvelleUI/Channels/ChannelShareTarget.h"
#include "CorvelleUI/Kit/DateFilter.h"
#include "CorvelleUI/Kit/HubListModel.h"
#include "CorvelleUI/Kit/HubListPager.h"
#include "Store/RecordingStore.h"
#include "Support/AsyncFlow.h"
#include "Support/Date.h"
#include "Support/Subscription.h"
#include "ZibboCore/ActionDrafts.h"

namespace CorvelleUI {

// The application's call flow as the calls page shows it: recording with its seconds,
// processing with a label, a failure with its message, or idle. Equal when the case and its
// value are.
struct CallsPhase {
    Q_GADGET
    QML_VALUE_TYPE(callsPhase)
    Q_PROPERTY(Kind kind MEMBER kind CONSTANT)
    Q_PROPERTY(int seconds MEMBER seconds CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(bool isRecording READ isRecording CONSTANT)
    Q_PROPERTY(bool isProcessing READ isProcessing CONSTANT)
    Q_PROPERTY(bool isFailed READ isFailed CONSTANT)
    Q_PROPERTY(bool isIdle READ isIdle CONSTANT)

public:
    enum class Kind { idle, recording, processing, failedNotice };
    Q_ENUM(Kind)

    Kind kind = Kind::idle;
    // The seconds recorded so far (recording); 0 otherwise.
    int seconds = 0;
    // The processing label or the failure message; empty otherwise.
    QString text;

    bool isRecording() const { return kind == Kind::recording; }
    bool isProcessing() const { return kind == Kind::processing; }
    bool isFailed() const { return kind == Kind::failedNotice; }
    bool isIdle() const { return kind == Kind::idle; }
    bool operator==(const CallsPhase&) const = default;
};

// The rows of the calls list: one `CallItem` per row, keyed by the call's id.
class CallRows : public HubListModel {
public:
    enum Roles {
        titleRole = firstRowRole, // QString: the title, "Untitled call" when there is none
        createdAtRole, // QDateTime
        dateLabelRole, // QString: "9:05 AM", "Yesterday", "Mar 5"
        durationLabelRole, // QString: "45s", "3 min"
        tldrPreviewRole, // QString: the one-line preview
        summaryRole, // QString, or invalid without a summary
        transcriptRole, // QString
        rawTranscriptRole, // QString, or invalid
        notesRole, // QString, or invalid
        lensIDRole, // QString, or invalid
        highlightsRole, // QVariantList of milliseconds (qint64), or invalid
        liveNotesRole, // QString, or invalid
        needsRetryRole, // bool
        isLiveRole, // bool
        hasNotesRole, // bool
    };
    CallRows();

    static HubListRow row(const CallItem& item);
    // The item a row shows (the inverse of `row`).
    static CallItem item(const HubListRow& row);
};

// The one model behind the hub's calls section and its call page. It lists the store's calls
// newest first, narrowed by a date filter, 20 to a page (every read off the UI thread, the
// newest request's rows shown), follows the application's call flow through the phase setters
// and carries the closures the pages call for a call's actions. Made with `make_shared` (a read
// in flight holds it only weakly); without a store the list stays empty. UI thread.
class CallsViewModel : public QObject, public std::enable_shared_from_this<CallsViewModel> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application makes the one calls model")
    Q_PROPERTY(CorvelleUI::CallsPhase phase READ phaseValue NOTIFY phaseChanged)
    // The current page of the filtered calls (`CallRows`).
    Q_PROPERTY(CorvelleUI::HubListModel* calls READ calls CONSTANT)
    Q_PROPERTY(CorvelleUI::DateFilter dateFilter READ dateFilter WRITE setDateFilter NOTIFY dateFilterChanged)
    // 1-based; a page outside 1 … pageCount is brought back inside once the count is known.
    Q_PROPERTY(int page READ page WRITE setPage NOTIFY pagingChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY pagingChanged)
    // The calls inside the date filter, and every call.
    Q_PROPERTY(qint64 filteredCount READ filteredCount NOTIFY pagingChanged)
    Q_PROPERTY(qint64 totalCount READ totalCount NOTIFY totalCountChanged)
    // False until the first read of the list has come back.
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    // The call another part of the program asked to bring forward; empty for none. The page
    // clears it once it has opened the call.
    Q_PROPERTY(QString pendingRevealID READ pendingRevealIDText WRITE setPendingRevealIDText NOTIFY
            pendingRevealIDChanged)
    // The call being recorded now, and its running time as its row and page show it
    // ("Recording 0:52"); both empty while no call records.
    Q_PROPERTY(QString recordingCallID READ recordingCallID NOTIFY phaseChanged)
    Q_PROPERTY(QString recordingLabel READ recordingLabel NOTIFY phaseChanged)
    // Whether a share found a session the call could join and waits for the user's answer.
    Q_PROPERTY(bool hasShareOffer READ hasShareOffer NOTIFY pendingShareOfferChanged)
    // The offered session's title; empty without an offer.
    Q_PROPERTY(QString shareOfferTitle READ shareOfferTitle NOTIFY pendingShareOfferChanged)

public:
    using Phase = CallsPhase::Kind;

    // A session of a channel that a shared call could be added to, waiting for the user.
    struct ShareOffer {
        std::string callID;
        std::string channelID;
        std::optional<std::string> typeID;
        std::string sessionID;
        std::string sessionTitle;
        bool operator==(const ShareOffer&) const = default;
    };
    struct CompatibleSession {
        std::string sessionID;
        std::string title;
    };

    // What the list reads: the store, the clock and calendar of its date labels and filter,
    // and where reads run and land.
    struct Services {
        std::shared_ptr<Store::RecordingStore> store;
        std::function<Support::Date()> now;
        std::optional<Support::Calendar> calendar;
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::MainQueue> mainQueue;
    };

    // Without a store: the phase and its status line only, the list empty.
    CallsViewModel();
    explicit CallsViewModel(Services services);
    ~CallsViewModel() override;

    // Phase setters, called by the application's call flow; none of them reads the list.
    void setRecording(int seconds, const std::optional<std::string>& callID = std::nullopt);
    void setProcessing(const std::string& label);
    // Clears the live call id when none is given or it is that call's.
    void setFailed(const std::string& message, const std::optional<std::string>& callID);
    void setIdle(const std::optional<std::string>& callID);

    Phase phase() const { return phase_.kind; }
    const CallsPhase& phaseValue() const { return phase_; }
    int seconds() const { return phase_.seconds; }
    // The processing label or the failure message; empty otherwise.
    std::string text() const { return phase_.text.toStdString(); }
    const std::optional<std::string>& liveCallID() const { return liveCallID_; }
    QString recordingCallID() const;
    QString recordingLabel() const;
    // One line for the status icon: "Recording 1:05", the label, the notice, or "".
    std::string statusLine() const;

    // Reads the list again: the page on show and both counts, as changes to the rows shown.
    Q_INVOKABLE void reload();
    int reloadCount() const { return reloads_; }
    // Whether a read of the list is in flight.
    bool loading() const;
    // Brings the call forward: widens the filter to every call when the call lies outside
    // it, moves to the page that holds it and sets `pendingRevealID`. An id that is not a
    // call changes nothing but the reload.
    Q_INVOKABLE void reveal(const QString& callID);
    // `pendingRevealID`, which becomes none.
    Q_INVOKABLE QString takePendingReveal();
    // Deletes the call from the store, then reads the list again; a failure is logged.
    Q_INVOKABLE void deleteCall(const QString& callID);

    // Shares the call to a channel: a session the call could join becomes the offer, else the
    // call goes to the channel as a new call. Lookups may finish in any order.
    void share(const std::string& callID, const std::string& channelID, const std::optional<std::string>& typeID);
    Q_INVOKABLE void acceptShareOffer();
    Q_INVOKABLE void declineShareOffer();
    const std::optional<ShareOffer>& pendingShareOffer() const { return pendingShareOffer_; }
    bool hasShareOffer() const { return pendingShareOffer_.has_value(); }
    QString shareOfferTitle() const
    {
        return pendingShareOffer_ ? QString::fromStdString(pendingShareOffer_->sessionTitle) : QString();
    }

    // The pages' buttons: the record control, and a call's "Try again".
    Q_INVOKABLE void recordToggle();
    Q_INVOKABLE void retry(const QString& callID);
    // The call of the current page with that id, if it is there.
    std::optional<CallItem> call(const QString& id) const;
    // Where the pages' own blocking work runs (the recap's send); none without a store.
    const std::optional<Support::AsyncFlow>& flow() const { return flow_; }
    // The current time, for the filter bar's custom range.
    Q_INVOKABLE QDateTime now() const;

    HubListModel* calls() const;
    const DateFilter& dateFilter() const { return dateFilter_; }
    void setDateFilter(const DateFilter& filter);
    int page() const;
    void setPage(int page);
    int pageCount() const;
    qint64 filteredCount() const;
    qint64 totalCount() const { return totalCount_; }
    bool loaded() const { return loaded_; }
    const std::optional<std::string>& pendingRevealID() const { return pendingRevealID_; }
    QString pendingRevealIDText() const { return QString::fromStdString(pendingRevealID_.value_or("")); }
    void setPendingRevealIDText(const QString& id);

    // The application's closures, assigned once after construction; each answers its harmless
    // default until then (absent ones do nothing).
    std::function<void()> onRecordToggle;
    std::function<void(const std::string& callID)> onRetry;
    std::function<bool(const ZibboCore::EmailDraft&, const std::optional<std::string>&)> sendEmail
        = [](const ZibboCore::EmailDraft&, const std::optional<std::string>&) { return false; };
    std::optional<std::string> selfEmail;
    std::function<bool()> googleConnected = [] { return false; };
    // Blocking: called off the UI thread.
    std::function<EmailRecapSendOutcome(
        const std::vector<std::string>& recipients, const std::string& subject, const std::string& body)>
        sendRecapEmail = [](const std::vector<std::string>&, const std::string&, const std::string&) {
            return EmailRecapSendOutcome::failed;
        };
    std::function<std::vector<AppCore::CallLens>()> lenses = [] { return std::vector<AppCore::CallLens> {}; };
    std::function<void(const std::string& callID, const std::optional<std::string>& lensID)> onReanalyze;
    std::function<std::vector<ChannelShareTarget>()> shareTargets = [] { return std::vector<ChannelShareTarget> {}; };
    std::function<void(const std::string& callID, const std::string& channelID, const std::optional<std::string>& typeID)>
        onShareToChannel;
    std::function<void(const std::string& callID, const std::string& sessionID, const std::optional<std::string>& typeID)>
        onAddToSession;
    // Blocking: called off the UI thread.
    std::function<std::optional<CompatibleSession>(const std::string& callID, const std::string& channelID)>
        findCompatibleSession = [](const std::string&, const std::string&) { return std::optional<CompatibleSession> {}; };

    // Puts a text on the clipboard (the call page's Copy); absent does nothing.
    std::function<void(const std::string& text)> copyText;

    // Called after every change of the phase (the status icon's line).
    std::function<void()> onChange;

Q_SIGNALS:
    void phaseChanged();
    void dateFilterChanged();
    void pagingChanged();
    void totalCountChanged();
    void loadedChanged();
    void pendingRevealIDChanged();
    void pendingShareOfferChanged();

private:
    struct LiveCall;
    struct RevealPlace {
        qint64 position = 0;
        bool insideFilter = true;
    };

    std::shared_ptr<HubListPager> pager();
    void ensureWatching();
    void readTotal();
    void phaseSet(CallsPhase phase);
    void clearLiveCall(const std::optional<std::string>& callID);
    void setPendingRevealID(std::optional<std::string> id);
    void setPendingShareOffer(std::optional<ShareOffer> offer);
    RecordingSelection selectionFor(const DateFilter& filter) const;

    Services services_;
    std::unique_ptr<HubListModel> emptyRows_;
    std::shared_ptr<HubListPager> pager_;
    std::shared_ptr<LiveCall> liveCall_;
    std::optional<Support::AsyncFlow> flow_;
    Support::Generation totalGeneration_;
    Support::Generation revealGeneration_;
    Support::Subscription storeChanges_;
    bool watching_ = false;
    bool listed_ = false;

    CallsPhase phase_;
    std::optional<std::string> liveCallID_;
    DateFilter dateFilter_;
    qint64 totalCount_ = 0;
    bool loaded_ = false;
    int reloads_ = 0;
    std::optional<std::string> pendingRevealID_;
    std::optional<ShareOffer> pendingShareOffer_;
    Support::TaskHandle shareTask_;
};

} // namespace CorvelleUI
