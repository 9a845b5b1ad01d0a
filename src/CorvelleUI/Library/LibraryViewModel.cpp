#include "CorvelleUI/Library/LibraryViewModel.h"

#include <atomic>
#include <exception>
#include <utility>

#include <fmt/format.h>

#include "AppCore/Recording.h"
#include "CorvelleUI/Kit/DisplayFormatting.h"
#include "CorvelleUI/Home/HomeViewModel.h"
#include "CorvelleUI/Kit/ListPager.h"
#include "CorvelleUI/Kit/NumberedPageRead.h"
#include "CorvelleUI/Library/LibraryRecordingText.h"
#include "Store/SQLiteStatement.h"
#include "Support/Log.h"

namespace CorvelleUI {

using AppCore::Recording;
namespace Text = LibraryRecordingText;

// The model's lifetime as the flows see it: results of a model that is gone are dropped, and
// each kind of request counts its own generations.
struct LibraryViewModel::Alive {
    LibraryViewModel* model = nullptr;
    Support::Generation loads;
    Support::Generation reveals;
};

// What one reload read, off the UI thread.
struct LibraryViewModel::Loaded {
    std::int64_t scopedCount = 0;
    std::int64_t filteredCount = 0;
    int page = 1;
    std::vector<Recording> recordings;
    // Read again only by a reload; kept as on show otherwise.
    std::optional<LibraryOverview::WeekRollup> rollup;
    // Whether the counts were read for the filters of this read (not carried from the last one).
    bool countsRead = false;
    // Whether the rows were published ahead of the counts, which this read then brings alone.
    bool rowsShown = false;
    // The recording a reveal selects once its page is on show.
    std::optional<Recording> revealed;
    std::optional<std::string> failure;
};

// What a reveal found before the filters are widened.
struct LibraryViewModel::RevealFound {
    std::optional<Recording> recording;
    bool matchedByQuery = true;
};

namespace {

    const QList<QByteArray> libraryRoleNames { "section", "firstLine", "wordLabel", "timeLabel", "appName",
        "appInitial", "modeName", "kind", "awaitingText", "opensSection", "matchStart", "matchLength" };

    // The library's kinds: dictations and calls, never notes.
    const std::vector<Recording::Kind> libraryKinds { Recording::Kind::dictation, Recording::Kind::call };

    LibraryOverview::WeekRollup libraryWeekRollup(
        Store::RecordingStore& store, Support::Date now, const Support::Calendar& calendar)
    {
        const auto weekday = calendar.fields(now).weekday; // 1 = Sunday ... 7 = Saturday
        const int daysSinceMonday = static_cast<int>((weekday + 5) % 7);
        const auto start = calendar.startOfDay(now, -daysSinceMonday);
        const auto end = calendar.startOfDay(start, 7);
        if (calendar.daysBetween(start, end) != 7)
            return {};
        const auto week = store.recordingsInPeriod(start, end, libraryKinds, -1);
        LibraryOverview::WeekRollup rollup;
        for (const auto& recording : week) {
            if (recording.kind == Recording::Kind::dictation)
                ++rollup.dictations;
            else if (recording.kind == Recording::Kind::call)
                ++rollup.calls;
        }
        const auto stats = HomeViewModel::computeStats(week, now, calendar);
        rollup.words = stats.weekWords;
        rollup.savedLabel = DisplayFormatting::hoursMinutesLabel(static_cast<double>(stats.weekMinutesSaved) * 60.0);
        return rollup;
    }

    QString libraryAppInitial(const QString& name)
    {
        if (name.isEmpty())
            return QStringLiteral("?");
        const auto codePoints = name.toUcs4();
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()), 1).toUpper();
    }

} // namespace

LibraryViewModel::LibraryViewModel(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , flow_(services_.executor, services_.mainQueue)
    , alive_(std::make_shared<Alive>())
    , rows_(std::make_unique<HubListModel>(libraryRoleNames))
    , sheet_(std::make_unique<LibrarySheet>([this] { return services_.now(); }, services_.calendar,
          [this](const std::string& text) {
              if (copyText)
                  copyText(text);
          }))
    , overview_(std::make_unique<LibraryOverview>(services_.talkKeyName, services_.observeTalkKey))
{
    if (!services_.now)
        services_.now = [] { return Support::Date::now(); };
    alive_->model = this;
    // A new page or filter gives the rows on show other recordings rather than making new rows.
    rows_->setRewritesUnrelatedLists(true);
    storeChanges_ = Store::reloadOnRecordingChanges(
        *services_.store, services_.mainQueue, [weak = std::weak_ptr<Alive>(alive_)] {
            if (const auto alive = weak.lock())
                alive->model->reload();
        });
}

LibraryViewModel::~LibraryViewModel()
{
    storeChanges_ = {};
    alive_.reset();
}

// ---- Filters ----

void LibraryViewModel::setQuery(const QString& query)
{
    if (query == query_)
        return;
    query_ = query;
    Q_EMIT queryChanged();
    loadFromFirstPage(Reading::newFilter);
}

void LibraryViewModel::setTab(Tab tab)
{
    if (tab == tab_)
        return;
    tab_ = tab;
    Q_EMIT tabChanged();
    loadFromFirstPage(Reading::newFilter);
}

QString LibraryViewModel::tabName() const
{
    switch (tab_) {
    case Tab::dictations:
        return QStringLiteral("dictations");
    case Tab::calls:
        return QStringLiteral("calls");
    case Tab::all:
        break;
    }
    return QStringLiteral("all");
}

void LibraryViewModel::setTabName(const QString& name)
{
    if (name == QLatin1String("dictations"))
        setTab(Tab::dictations);
    else if (name == QLatin1String("calls"))
        setTab(Tab::calls);
    else if (name == QLatin1String("all"))
        setTab(Tab::all);
}

void LibraryViewModel::setDateFilter(const DateFilter& filter)
{
    if (filter == dateFilter_)
        return;
    dateFilter_ = filter;
    Q_EMIT dateFilterChanged();
    loadFromFirstPage(Reading::newFilter);
}

void LibraryViewModel::loadFromFirstPage(Reading reading, std::optional<std::string> revealID)
{
    if (page_ != 1) {
        page_ = 1;
        Q_EMIT pageChanged();
    }
    load(reading, std::move(revealID));
}

void LibraryViewModel::setPage(int page)
{
    if (page == page_)
        return;
    page_ = page;
    Q_EMIT pageChanged();
    load(Reading::anotherPage);
}

QVariant LibraryViewModel::filterCountLabel() const
{
    if (!dateFilter_.isFiltering())
        return {};
    return QStringLiteral("%1 %2").arg(filteredCount_).arg(
        filteredCount_ == 1 ? QStringLiteral("item") : QStringLiteral("items"));
}

QDateTime LibraryViewModel::currentDate() const
{
    return toQDateTime(services_.now());
}

// ---- Reading ----

Store::RecordingPageRequest LibraryViewModel::scopeRequest() const
{
    Store::RecordingPageRequest request;
    switch (tab_) {
    case Tab::all:
        request.kinds = libraryKinds;
        break;
    case Tab::dictations:
        request.kind = Recording::Kind::dictation;
        break;
    case Tab::calls:
        request.kind = Recording::Kind::call;
        break;
    }
    const auto phrase = query_.trimmed();
    if (!phrase.isEmpty())
        request.phrase = phrase.toStdString();
    return request;
}

void LibraryViewModel::reload()
{
    load(Reading::everything);
}

void LibraryViewModel::load(Reading reading, std::optional<std::string> revealID)
{
    setLoading(true);
    const auto now = services_.now();
    const auto range = dateFilter_.range(now, services_.calendar);
    std::optional<Recording> revealing;
    if (revealID && sheet_->selected() && sheet_->selected()->id == *revealID)
        revealing = sheet_->selected();
    // Another page of the list on show keeps its counts, and the week is read only by a reload.
    // Until a read of these filters has published, the counts on show are another list's and
    // are read again.
    if (reading == Reading::anotherPage && !countsCurrent_)
        reading = Reading::newFilter;
    if (reading != Reading::anotherPage)
        countsCurrent_ = false;
    std::optional<std::pair<std::int64_t, std::int64_t>> knownCounts;
    if (reading == Reading::anotherPage)
        knownCounts = std::pair { filteredCount_, scopedCount_ };
    const bool readWeek = reading == Reading::everything || !weekRead_;
    // A first page does not depend on its count (the first page is always there): after a new
    // filter, or a reload on page 1, its rows show as soon as they are read, and the counts and
    // the week, which take longer to read over many rows, follow in the same read.
    const bool rowsFirst = reading != Reading::anotherPage && page_ == 1 && !revealID;
    // Rows that go ahead of the rest of the read are dropped with it once a newer one started.
    flow_.runLatestAhead(
        alive_, &Alive::loads,
        [store = services_.store, scope = scopeRequest(), range, page = page_, now, calendar = services_.calendar,
            revealID, knownCounts, readWeek, rowsFirst](std::stop_token, const auto& showRowsAhead) {
            Loaded loaded;
            try {
                // Without a date range the page's own count is the scope's.
                auto dated = scope;
                if (range) {
                    dated.earliest = range->lower;
                    dated.latest = range->upper;
                }
                if (rowsFirst) {
                    auto first = dated;
                    first.limit = pageSize;
                    first.offset = 0;
                    loaded.recordings = store->recordingPage(first);
                    loaded.page = 1;
                    // A full page goes ahead of its count; one that is not full shows with it, so
                    // that a list that empties shows its empty state at once.
                    if (loaded.recordings.size() >= static_cast<std::size_t>(pageSize)) {
                        showRowsAhead(std::move(loaded.recordings));
                        loaded.recordings.clear();
                        loaded.rowsShown = true;
                    }
                    loaded.filteredCount = store->recordingCount(dated);
                    loaded.scopedCount = range ? store->recordingCount(scope) : loaded.filteredCount;
                    loaded.countsRead = true;
                } else {
                    if (range)
                        loaded.scopedCount = knownCounts ? knownCounts->second : store->recordingCount(scope);
                    auto read = readNumberedPage(*store, dated, page, revealID, pageSize,
                        knownCounts ? std::optional(knownCounts->first) : std::nullopt);
                    loaded.filteredCount = read.count;
                    if (!range)
                        loaded.scopedCount = read.count;
                    loaded.page = read.page;
                    loaded.recordings = std::move(read.recordings);
                    loaded.countsRead = !knownCounts;
                }
            } catch (const std::exception& error) {
                loaded = {};
                loaded.failure = error.what();
            }
            if (readWeek) {
                try {
                    loaded.rollup = libraryWeekRollup(*store, now, calendar);
                } catch (const std::exception& error) {
                    loaded.rollup = LibraryOverview::WeekRollup {};
                    loaded.failure = error.what();
                }
            }
            return loaded;
        },
        [](Alive& alive, std::vector<Recording> recordings) { alive.model->showRows(std::move(recordings)); },
        [revealing](Alive& alive, Loaded loaded) {
            // The revealed recording stays selected only while the user has not closed it or
            // opened another meanwhile: a slow page read must not reopen what they left.
            const auto& current = alive.model->sheet_->selected();
            if (revealing && current && current->id == revealing->id)
                loaded.revealed = revealing;
            alive.model->show(std::move(loaded));
        });
}

void LibraryViewModel::showRows(std::vector<Recording> recordings)
{
    setLoading(false);
    pageRecordings_ = std::move(recordings);
    rows_->setRows(rowsFor(pageRecordings_, services_.now()));
    ++publishedReloads_;
    Q_EMIT pageShown();
}

void LibraryViewModel::show(Loaded loaded)
{
    setLoading(false);
    if (loaded.failure)
        Support::Log::error("Corvelle library: the store could not be read: {}", *loaded.failure);
    // A read whose rows went ahead brings the counts alone (a failed read brings no rows and
    // shows none).
    const bool rowsRead = !loaded.rowsShown;
    if (rowsRead) {
        pageRecordings_ = std::move(loaded.recordings);
        rows_->setRows(rowsFor(pageRecordings_, services_.now()));
    }
    const auto pages = ListPager::pageCount(loaded.filteredCount, pageSize);
    const bool countsDiffer
        = pages != pageCount_ || loaded.filteredCount != filteredCount_ || loaded.scopedCount != scopedCount_;
    pageCount_ = pages;
    filteredCount_ = loaded.filteredCount;
    scopedCount_ = loaded.scopedCount;
    if (loaded.page != page_) {
        page_ = loaded.page;
        Q_EMIT pageChanged();
    }
    if (countsDiffer)
        Q_EMIT countsChanged();
    // Only the newest read publishes, so counts read here belong to the filters as they are now
    // (and counts carried by another page still do). After a failed read the next page reads
    // the counts again.
    if (loaded.failure)
        countsCurrent_ = false;
    else if (loaded.countsRead)
        countsCurrent_ = true;
    if (loaded.rollup) {
        weekRead_ = !loaded.failure;
        overview_->setWeekRollup(*loaded.rollup);
    }
    if (loaded.revealed)
        sheet_->setSelected(std::move(loaded.revealed));
    if (rowsRead) {
        ++publishedReloads_;
        Q_EMIT pageShown();
    }
}

QList<HubListRow> LibraryViewModel::rowsFor(const std::vector<Recording>& recordings, Support::Date now)
{
    QList<HubListRow> rows;
    rows.reserve(static_cast<qsizetype>(recordings.size()));
    // The phrase the rows were found by, marked where a row's first line shows it.
    const auto phrase = query_.trimmed();
    QString previousSection;
    for (const auto& recording : recordings) {
        const auto waiting = Text::awaitsText(recording);
        const auto appName = QString::fromStdString(services_.appInfo->resolve(recording.appTarget).name);
        const auto section = QString::fromStdString(Text::sectionTitle(recording.createdAt, now, services_.calendar));
        const auto opensSection = rows.isEmpty() || section != previousSection;
        previousSection = section;
        const auto line
            = QString::fromStdString(waiting ? std::string(Text::waitingLine) : Text::firstLine(recording.transcript));
        const auto matchStart = phrase.isEmpty() || waiting ? -1 : line.indexOf(phrase, 0, Qt::CaseInsensitive);
        rows.append(HubListRow { QString::fromStdString(recording.id),
            {
                section,
                line,
                QString::fromStdString(
                    DisplayFormatting::groupedNumberString(Text::wordCount(recording.transcript)) + " words"),
                QString::fromStdString(DisplayFormatting::relativeTimeLabel(recording.createdAt, now, services_.calendar)),
                appName,
                libraryAppInitial(appName),
                QString::fromStdString(recording.modeUsed.value_or("")),
                QString::fromStdString(AppCore::toString(recording.kind)),
                waiting,
                opensSection,
                static_cast<int>(matchStart),
                matchStart >= 0 ? static_cast<int>(phrase.size()) : 0,
            } });
    }
    return rows;
}

void LibraryViewModel::setLoading(bool loading)
{
    if (loading == loading_)
        return;
    loading_ = loading;
    Q_EMIT loadingChanged();
}

// ---- Actions ----

void LibraryViewModel::open(const QString& id)
{
    const auto wanted = id.toStdString();
    for (const auto& recording : pageRecordings_) {
        if (recording.id != wanted)
            continue;
        if (!query_.trimmed().isEmpty() && onRecallOpened)
            onRecallOpened();
        sheet_->setSelected(recording);
        return;
    }
}

void LibraryViewModel::deleteRecording(const QString& id)
{
    flow_.runWeakly(
        std::weak_ptr<Alive>(alive_),
        [store = services_.store, id = id.toStdString()](std::stop_token) -> std::optional<std::string> {
            try {
                store->deleteRecording(id);
                return std::nullopt;
            } catch (const Store::StoreError& error) {
                return fmt::format("{} code={}", error.message(), static_cast<int>(error.kind()));
            } catch (const std::exception& error) {
                return fmt::format("{} code=-1", error.what());
            }
        },
        [id](Alive& alive, std::optional<std::string> failure) {
            if (failure)
                Support::Log::error("Corvelle: delete failed ({})", *failure);
            auto& model = *alive.model;
            if (model.sheet_->selected() && QString::fromStdString(model.sheet_->selected()->id) == id)
                model.sheet_->setSelected(std::nullopt);
            model.reload();
        });
}

void LibraryViewModel::reveal(const QString& id)
{
    flow_.runLatest(
        alive_, &Alive::reveals,
        [store = services_.store, id = id.toStdString(), phrase = query_.trimmed().toStdString()](std::stop_token) {
            RevealFound found;
            try {
                found.recording = store->recording(id);
                if (found.recording && !phrase.empty()) {
                    found.matchedByQuery
                        = store->recordingPosition({ .kinds = libraryKinds, .phrase = phrase }, id).has_value();
                }
            } catch (const std::exception& error) {
                Support::Log::error("Corvelle library: the recording to reveal could not be read: {}", error.what());
                found.recording.reset();
            }
            return found;
        },
        [](Alive& alive, RevealFound found) { alive.model->afterRevealLookup(std::move(found)); });
}

void LibraryViewModel::afterRevealLookup(RevealFound found)
{
    if (!found.recording || found.recording->kind == Recording::Kind::note) {
        reload();
        return;
    }
    const auto& recording = *found.recording;
    // Widened without a reload of their own: the one reload below reads the recording's page.
    if (!found.matchedByQuery && !query_.isEmpty()) {
        query_.clear();
        Q_EMIT queryChanged();
    }
    if ((tab_ == Tab::dictations && recording.kind != Recording::Kind::dictation)
        || (tab_ == Tab::calls && recording.kind != Recording::Kind::call)) {
        tab_ = Tab::all;
        Q_EMIT tabChanged();
    }
    if (!dateFilter_.contains(recording.createdAt, services_.now(), services_.calendar)) {
        dateFilter_ = DateFilter::all();
        Q_EMIT dateFilterChanged();
    }
    sheet_->setSelected(recording);
    load(Reading::newFilter, recording.id);
}

void LibraryViewModel::copyRow(const QString& id)
{
    const auto wanted = id.toStdString();
    for (const auto& recording : pageRecordings_) {
        if (recording.id == wanted && copyText)
            copyText(recording.transcript);
    }
}

void LibraryViewModel::retryRow(const QString& id)
{
    const auto wanted = id.toStdString();
    for (const auto& recording : pageRecordings_) {
        if (recording.id == wanted && Text::awaitsText(recording) && retryTranscription)
            retryTranscription(recording);
    }
}

} // namespace CorvelleUI
