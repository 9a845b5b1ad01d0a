#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "AppCore/Recording.h"
#include "CorvelleUI/Hub/AppInfoResolving.h"
#include "CorvelleUI/Kit/DateFilter.h"
#include "CorvelleUI/Kit/HubListModel.h"
#include "CorvelleUI/Library/LibraryOverview.h"
#include "CorvelleUI/Library/LibrarySheet.h"
#include "Store/RecordingStore.h"
#include "Support/AsyncFlow.h"
#include "Support/Date.h"
#include "Support/Subscription.h"

namespace CorvelleUI {

// The library page's state: every dictation and call (never a note), newest first, narrowed by
// a search phrase, a kind tab and a date range, one page of 20 at a time in day sections, with
// the current week's totals beside it (`overview`) and the one recording the detail sheet shows
// (`sheet`).
//
// Each read runs off the UI thread and reads only what changed, through the store's indexed
// reads: a reload (the page back on screen, a change of the store's recordings) reads the two
// counts, the page's rows and the week's dictations and calls; a new query, tab or date range
// goes back to page 1 and reads the counts and the page, the week being the same; another page
// of the same list reads only its rows, its counts being known. Every matching recording is
// reachable page by page. Of two reads in flight only the newer one publishes. The model
// reloads by itself after every committed change of the store's recordings, at most once per
// turn of the event loop. A read that fails publishes empty lists and zero counts; a failed
// delete is logged. UI thread only.
class LibraryViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application makes the library's model")
    // The search field's text.
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // "all", "dictations" or "calls".
    Q_PROPERTY(QString tab READ tabName WRITE setTabName NOTIFY tabChanged)
    Q_PROPERTY(CorvelleUI::DateFilter dateFilter READ dateFilter WRITE setDateFilter NOTIFY dateFilterChanged)
    // The 1-based page on show (or asked for) and the number of pages (at least 1).
    Q_PROPERTY(int page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY countsChanged)
    // The recordings the tab, the query and the date range select, and those the tab and the
    // query select before the date range.
    Q_PROPERTY(qint64 filteredCount READ filteredCount NOTIFY countsChanged)
    Q_PROPERTY(qint64 scopedCount READ scopedCount NOTIFY countsChanged)
    // "N items" ("1 item") while a date range narrows the list; undefined otherwise.
    Q_PROPERTY(QVariant filterCountLabel READ filterCountLabel NOTIFY countsChanged)
    // The page's rows, newest first; see `Roles`.
    Q_PROPERTY(CorvelleUI::HubListModel* rows READ rows CONSTANT)
    // True while a reload is in flight.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // The recording the detail sheet shows, and its copies (LibrarySheet).
    Q_PROPERTY(CorvelleUI::LibrarySheet* sheet READ sheet CONSTANT)
    // The week's totals, where the words are kept and the empty library's hint (LibraryOverview).
    Q_PROPERTY(CorvelleUI::LibraryOverview* overview READ overview CONSTANT)

public:
    enum class Tab { all, dictations, calls };

    // The roles of `rows`, from `HubListModel::firstRowRole` on.
    enum Roles {
        sectionRole = HubListModel::firstRowRole, // "TODAY", "YESTERDAY" or "EARLIER" (QString)
        firstLineRole, // the first non-empty line of the text, or "Not transcribed yet" (QString)
        wordLabelRole, // "1,204 words" (QString)
        timeLabelRole, // "9:05 AM", "Yesterday", "Mar 4" (QString)
        appNameRole, // the application's name, "Unknown app" without one (QString)
        appInitialRole, // its first character upper-cased, "?" for an empty name (QString)
        modeNameRole, // the mode as stored, empty without one (QString)
        kindRole, // "dictation" or "call" (QString)
        awaitingTextRole, // a dictation saved with its audio and no text yet (bool)
        opensSectionRole, // the first row of its section on this page, where its title shows (bool)
        matchStartRole, // where the search's phrase starts in `firstLine` (UTF-16 units), -1 for none (int)
        matchLengthRole, // its length there, 0 for none (int)
    };

    // What the model runs on; `store`, `appInfo`, `executor` and `mainQueue` are required.
    struct Services {
        std::shared_ptr<Store::RecordingStore> store;
        std::function<Support::Date()> now;
        Support::Calendar calendar = Support::Calendar::current();
        std::shared_ptr<AppInfoResolving> appInfo;
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::MainQueue> mainQueue;
        // The talk key as the empty state names it ("right Super"), read when the page asks;
        // the default key's name when empty.
        std::function<std::string()> talkKeyName;
        // Calls its argument on the UI thread after the talk key changed, while the token lasts;
        // empty, the key is taken as fixed.
        std::function<Support::Subscription(std::function<void()>)> observeTalkKey;
    };

    explicit LibraryViewModel(Services services, QObject* parent = nullptr);
    ~LibraryViewModel() override;

    // ---- Hooks the application sets ----
    // Runs each time a row is opened while a search is active.
    std::function<void()> onRecallOpened;
    // Puts a text on the clipboard (UI thread).
    std::function<void(const std::string&)> copyText;
    // Transcribes again a dictation kept without text (`awaitingTextRole`): the same retry as the
    // failure notice's. Absent: the row's action does nothing.
    std::function<void(const AppCore::Recording&)> retryTranscription;

    QString query() const { return query_; }
    void setQuery(const QString& query);
    Tab tab() const { return tab_; }
    void setTab(Tab tab);
    QString tabName() const;
    void setTabName(const QString& name);
    DateFilter dateFilter() const { return dateFilter_; }
    void setDateFilter(const DateFilter& filter);
    int page() const { return page_; }
    void setPage(int page);
    int pageCount() const { return pageCount_; }
    qint64 filteredCount() const { return filteredCount_; }
    qint64 scopedCount() const { return scopedCount_; }
    QVariant filterCountLabel() const;
    HubListModel* rows() const { return rows_.get(); }
    bool loading() const { return loading_; }
    LibrarySheet* sheet() const { return sheet_.get(); }
    LibraryOverview* overview() const { return overview_.get(); }
    // Now, for the date filter bar.
    Q_INVOKABLE QDateTime currentDate() const;

    // Reads the store again and republishes the page, the counts and the week.
    Q_INVOKABLE void reload();
    // Shows the recording of the row with that id in the detail sheet; during a search tells
    // `onRecallOpened` first. An id not on the page does nothing.
    Q_INVOKABLE void open(const QString& id);
    // Deletes the recording (off the UI thread), closes the sheet when it shows it, and reloads.
    // A failure writes "Corvelle: delete failed (<cause> code=<code>)".
    Q_INVOKABLE void deleteRecording(const QString& id);
    // Brings the recording into view: widens the query, the tab and the date range where they
    // hide it, moves to its page and selects it. A note or an id the store lacks only reloads.
    Q_INVOKABLE void reveal(const QString& id);
    // Copies the text of a row on the page.
    Q_INVOKABLE void copyRow(const QString& id);
    // Runs `retryTranscription` for a row that waits for its text.
    Q_INVOKABLE void retryRow(const QString& id);

    static constexpr int pageSize = 20;
    // The current page's recordings, in the rows' order.
    const std::vector<AppCore::Recording>& pageRecordings() const { return pageRecordings_; }
    // How many reloads have published since the model was made.
    std::int64_t publishedReloads() const { return publishedReloads_; }

Q_SIGNALS:
    void queryChanged();
    void tabChanged();
    void dateFilterChanged();
    void pageChanged();
    void countsChanged();
    void loadingChanged();
    // A reload published its page (for the view's scroll to the top on a page change).
    void pageShown();

private:
    struct Alive;
    struct Loaded;
    struct RevealFound;

    // What a read takes from the store: everything, the counts and the page of a new filter, or
    // only the page of the list whose counts are on show.
    enum class Reading { everything, newFilter, anotherPage };

    Store::RecordingPageRequest scopeRequest() const;
    void load(Reading reading, std::optional<std::string> revealID = std::nullopt);
    // Back to page 1 (a filter changed, or a reveal widened them), then `load`.
    void loadFromFirstPage(Reading reading, std::optional<std::string> revealID = std::nullopt);
    void show(Loaded loaded);
    // The rows of a read whose counts are still being read.
    void showRows(std::vector<AppCore::Recording> recordings);
    void afterRevealLookup(RevealFound found);
    void setLoading(bool loading);
    QList<HubListRow> rowsFor(const std::vector<AppCore::Recording>& recordings, Support::Date now);

    Services services_;
    Support::AsyncFlow flow_;
    std::shared_ptr<Alive> alive_;
    std::unique_ptr<HubListModel> rows_;
    std::unique_ptr<LibrarySheet> sheet_;
    std::unique_ptr<LibraryOverview> overview_;
    Support::Subscription storeChanges_;

    QString query_;
    Tab tab_ = Tab::all;
    DateFilter dateFilter_ = DateFilter::all();
    int page_ = 1;
    int pageCount_ = 1;
    qint64 filteredCount_ = 0;
    qint64 scopedCount_ = 0;
    bool loading_ = false;
    std::vector<AppCore::Recording> pageRecordings_;
    std::int64_t publishedReloads_ = 0;
    // Whether the counts on show are those of the filters as they are now (no filter change or
    // reload since they were read), and whether the week has been read.
    bool countsCurrent_ = false;
    bool weekRead_ = false;
};

} // namespace CorvelleUI
