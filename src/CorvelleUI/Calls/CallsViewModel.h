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
#include "CorvelleUI/Calls/CallShareOffer.h"
#include "CorvelleUI/Calls/CallsStatus.h"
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

// What the calls pages' buttons reach in the rest of the program: the application's closures,
// assigned once after the calls model is made; each answers its harmless default until then
// (absent ones do nothing).
struct CallActions {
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
    // Puts a text on the clipboard (the call page's Copy); absent does nothing.
    std::function<void(const std::string& text)> copyText;
};

// The one model behind the hub's calls section and its call page. It lists the store's calls
// newest first, narrowed by a date filter, 20 to a page (every read off the UI thread, the
// newest request's rows shown), follows the application's call flow through its status, shares
// calls to channels through its share offer and carries the closures the pages call for a
// call's actions. Made with `make_shared` (a read
// in flight holds it only weakly); without a store the list stays empty. UI thread.
class CallsViewModel : public QObject, public std::enable_shared_from_this<CallsViewModel> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application makes the one calls model")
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
    Q_PROPERTY(
        QString pendingRevealID READ pendingRevealIDText WRITE setPendingRevealIDText NOTIFY pendingRevealIDChanged)
    // The application's call flow: its phase and the call being recorded.
    Q_PROPERTY(CorvelleUI::CallsStatus* status READ status CONSTANT)
    // A call shared to a channel and the session it was offered to join.
    Q_PROPERTY(CorvelleUI::CallShareOffer* shareOffer READ shareOffer CONSTANT)

public:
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

    // The call flow's phase, set by the application; none of its setters reads the list.
    CallsStatus* status() const { return status_.get(); }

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

    // Where the pages share a call to a channel.
    CallShareOffer* shareOffer() const { return shareOffer_.get(); }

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

    // What the pages' buttons reach in the rest of the program.
    CallActions actions;

Q_SIGNALS:
    void dateFilterChanged();
    void pagingChanged();
    void totalCountChanged();
    void loadedChanged();
    void pendingRevealIDChanged();

private:
    struct LiveCall;
    struct RevealPlace {
        qint64 position = 0;
        bool insideFilter = true;
    };

    std::shared_ptr<HubListPager> pager();
    void ensureWatching();
    void readTotal();
    void setPendingRevealID(std::optional<std::string> id);
    RecordingSelection selectionFor(const DateFilter& filter) const;

    Services services_;
    std::unique_ptr<HubListModel> emptyRows_;
    std::shared_ptr<HubListPager> pager_;
    std::shared_ptr<LiveCall> liveCall_;
    std::optional<Support::AsyncFlow> flow_;
    std::unique_ptr<CallsStatus> status_;
    std::shared_ptr<CallShareOffer> shareOffer_;
    Support::Generation totalGeneration_;
    Support::Generation revealGeneration_;
    Support::Subscription storeChanges_;
    bool watching_ = false;
    bool listed_ = false;

    DateFilter dateFilter_;
    qint64 totalCount_ = 0;
    bool loaded_ = false;
    int reloads_ = 0;
    std::optional<std::string> pendingRevealID_;
};

} // namespace CorvelleUI
