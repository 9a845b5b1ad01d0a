#include "CorvelleUI/Calls/CallsViewModel.h"

#include <algorithm>
#include <exception>
#include <mutex>

#include "CorvelleUI/Kit/ListPager.h"
#include "Support/Log.h"

namespace CorvelleUI {

namespace {

using Kind = AppCore::Recording::Kind;

QVariant callsOptionalText(const std::optional<std::string>& text)
{
    return text ? QVariant(QString::fromStdString(*text)) : QVariant();
}

std::optional<std::string> callsOptionalText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString().toStdString();
}

} // namespace

// The live call's id as the row maker reads it off the UI thread.
struct CallsViewModel::LiveCall {
    std::optional<std::string> get() const
    {
        std::lock_guard guard(lock);
        return id;
    }
    void set(std::optional<std::string> value)
    {
        std::lock_guard guard(lock);
        id = std::move(value);
    }
    mutable std::mutex lock;
    std::optional<std::string> id;
};

CallRows::CallRows()
    : HubListModel({ "title", "createdAt", "dateLabel", "durationLabel", "tldrPreview", "summary", "transcript",
        "rawTranscript", "notes", "lensID", "highlights", "liveNotes", "needsRetry", "isLive", "hasNotes" })
{
}

HubListRow CallRows::row(const CallItem& item)
{
    QVariant highlights;
    if (item.highlights) {
        QVariantList list;
        list.reserve(static_cast<qsizetype>(item.highlights->size()));
        for (const auto millis : *item.highlights)
            list.append(QVariant::fromValue<qint64>(millis));
        highlights = list;
    }
    return { QString::fromStdString(item.id),
        { QString::fromStdString(item.title), toQDateTime(item.createdAt), QString::fromStdString(item.dateLabel),
            QString::fromStdString(item.durationLabel), QString::fromStdString(item.tldrPreview),
            callsOptionalText(item.summary), QString::fromStdString(item.transcript),
            callsOptionalText(item.rawTranscript), callsOptionalText(item.notes), callsOptionalText(item.lensID),
            highlights, callsOptionalText(item.liveNotes), item.needsRetry, item.isLive, item.hasNotes() } };
}

CallItem CallRows::item(const HubListRow& row)
{
    const auto value = [&](int role) {
        const auto at = role - firstRowRole;
        return at < row.values.size() ? row.values.at(at) : QVariant();
    };
    CallItem item;
    item.id = row.id.toStdString();
    item.title = value(titleRole).toString().toStdString();
    item.createdAt = fromQDateTime(value(createdAtRole).toDateTime());
    item.dateLabel = value(dateLabelRole).toString().toStdString();
    item.durationLabel = value(durationLabelRole).toString().toStdString();
    item.tldrPreview = value(tldrPreviewRole).toString().toStdString();
    item.summary = callsOptionalText(value(summaryRole));
    item.transcript = value(transcriptRole).toString().toStdString();
    item.rawTranscript = callsOptionalText(value(rawTranscriptRole));
    item.notes = callsOptionalText(value(notesRole));
    item.lensID = callsOptionalText(value(lensIDRole));
    if (const auto highlights = value(highlightsRole); highlights.isValid()) {
        std::vector<std::int64_t> millis;
        for (const auto& entry : highlights.toList())
            millis.push_back(entry.toLongLong());
        item.highlights = std::move(millis);
    }
    item.liveNotes = callsOptionalText(value(liveNotesRole));
    item.needsRetry = value(needsRetryRole).toBool();
    item.isLive = value(isLiveRole).toBool();
    return item;
}

CallsViewModel::CallsViewModel()
    : CallsViewModel(Services {})
{
}

CallsViewModel::CallsViewModel(Services services)
    : services_(std::move(services))
    , liveCall_(std::make_shared<LiveCall>())
    , status_(std::make_unique<CallsStatus>())
{
    if (!services_.now)
        services_.now = [] { return Support::Date::now(); };
    if (!services_.calendar)
        services_.calendar = Support::Calendar::current();
    if (!services_.store || !services_.executor || !services_.mainQueue) {
        emptyRows_ = std::make_unique<CallRows>();
        shareOffer_ = std::make_shared<CallShareOffer>(std::nullopt);
        return;
    }
    flow_.emplace(services_.executor, services_.mainQueue);
    shareOffer_ = std::make_shared<CallShareOffer>(flow_);
    pager_ = HubListPager::create(
        HubListPager::Form::numbered, services_.store, std::make_unique<CallRows>(),
        [now = services_.now, calendar = *services_.calendar, live = liveCall_](const AppCore::Recording& recording) {
            return CallRows::row(CallItems::make(recording, now(), calendar, live->get()));
        },
        *flow_);
    for (const auto signal :
        { &HubListPager::pageChanged, &HubListPager::pageCountChanged, &HubListPager::totalCountChanged })
        connect(pager_.get(), signal, this, &CallsViewModel::pagingChanged);
    connect(pager_.get(), &HubListPager::loadingChanged, this, [this] {
        if (!pager_->loading() && !loaded_) {
            loaded_ = true;
            Q_EMIT loadedChanged();
        }
    });
}

CallsViewModel::~CallsViewModel() = default;

RecordingSelection CallsViewModel::selectionFor(const DateFilter& filter) const
{
    RecordingSelection selection { .kind = Kind::call };
    if (const auto range = filter.range(services_.now(), *services_.calendar)) {
        selection.earliest = range->lower;
        selection.latest = range->upper;
    }
    return selection;
}

void CallsViewModel::reload()
{
    ++reloads_;
    if (!pager_) {
        if (status_->onChange)
            status_->onChange();
        return;
    }
    ensureWatching();
    liveCall_->set(status_->liveCallID());
    if (!listed_) {
        listed_ = true;
        pager_->setSelection(selectionFor(dateFilter_));
    } else
        pager_->refresh();
    readTotal();
}

bool CallsViewModel::loading() const
{
    return pager_ && pager_->loading();
}

void CallsViewModel::ensureWatching()
{
    if (watching_ || !services_.store)
        return;
    watching_ = true;
    // A change committed on any thread brings one reload on the UI thread, however many
    // changes land before it runs.
    storeChanges_ = Store::reloadOnRecordingChanges(*services_.store, services_.mainQueue, [weak = weak_from_this()] {
        if (const auto model = weak.lock())
            model->reload();
    });
}

void CallsViewModel::readTotal()
{
    flow_->runLatest(
        shared_from_this(), &CallsViewModel::totalGeneration_,
        [store = services_.store](std::stop_token) -> std::optional<std::int64_t> {
            try {
                return store->recordingCount({ .kind = Kind::call, .limit = -1 });
            } catch (const std::exception& error) {
                Support::Log::error("Corvelle calls: count failed ({})", error.what());
                return std::nullopt;
            }
        },
        [](CallsViewModel& self, std::optional<std::int64_t> count) {
            if (!count || *count == self.totalCount_)
                return;
            self.totalCount_ = *count;
            Q_EMIT self.totalCountChanged();
        });
}

void CallsViewModel::reveal(const QString& callID)
{
    reload();
    if (!pager_)
        return;
    const std::string id = callID.toStdString();
    const auto filter = dateFilter_;
    flow_->runLatest(
        shared_from_this(), &CallsViewModel::revealGeneration_,
        [store = services_.store, id, filter, now = services_.now(), calendar = *services_.calendar](
            std::stop_token) -> std::optional<RevealPlace> {
            try {
                const auto recording = store->recording(id);
                if (!recording || recording->kind != Kind::call)
                    return std::nullopt;
                RevealPlace place;
                place.insideFilter = filter.contains(recording->createdAt, now, calendar);
                const auto range = (place.insideFilter ? filter : DateFilter::all()).range(now, calendar);
                // Its place in the list: every newer call inside the range, then those of the
                // same time that come before it (by id, as the list orders them).
                const auto after
                    = Support::Date::fromMicrosecondsSince1970(recording->createdAt.microsecondsSince1970() + 1);
                Store::RecordingPageRequest newer { .kind = Kind::call, .earliest = after, .limit = -1 };
                if (range)
                    newer.latest = range->upper;
                place.position = range && range->upper < after ? 0 : store->recordingCount(newer);
                const auto ties = store->recordingPage({ .kind = Kind::call,
                    .earliest = recording->createdAt,
                    .latest = recording->createdAt,
                    .limit = -1 });
                const auto at = std::find_if(
                    ties.begin(), ties.end(), [&](const AppCore::Recording& tie) { return tie.id == id; });
                place.position += at == ties.end() ? 0 : std::distance(ties.begin(), at);
                return place;
            } catch (const std::exception& error) {
                Support::Log::error("Corvelle calls: reveal failed ({})", error.what());
                return std::nullopt;
            }
        },
        [id](CallsViewModel& self, std::optional<RevealPlace> place) {
            if (!place)
                return;
            if (!place->insideFilter)
                self.setDateFilter(DateFilter::all());
            self.setPage(static_cast<int>(place->position / ListPager::pageSize) + 1);
            self.setPendingRevealID(id);
        });
}

QString CallsViewModel::takePendingReveal()
{
    const auto id = pendingRevealIDText();
    setPendingRevealID(std::nullopt);
    return id;
}

void CallsViewModel::setPendingRevealIDText(const QString& id)
{
    setPendingRevealID(id.isEmpty() ? std::nullopt : std::optional(id.toStdString()));
}

void CallsViewModel::setPendingRevealID(std::optional<std::string> id)
{
    // Set again to the same id, it still tells the page, which may have closed the call since.
    pendingRevealID_ = std::move(id);
    Q_EMIT pendingRevealIDChanged();
}

void CallsViewModel::deleteCall(const QString& callID)
{
    if (!pager_)
        return;
    flow_->runWeakly(
        shared_from_this(),
        [store = services_.store, id = callID.toStdString()](std::stop_token) -> std::optional<std::string> {
            try {
                store->deleteRecording(id);
                return std::nullopt;
            } catch (const std::exception& error) {
                return std::string(error.what());
            }
        },
        [](CallsViewModel& self, std::optional<std::string> failure) {
            if (failure)
                Support::Log::error("Corvelle: delete failed ({})", *failure);
            self.reload();
        });
}

void CallsViewModel::recordToggle()
{
    if (actions.onRecordToggle)
        actions.onRecordToggle();
}

void CallsViewModel::retry(const QString& callID)
{
    if (actions.onRetry)
        actions.onRetry(callID.toStdString());
}

std::optional<CallItem> CallsViewModel::call(const QString& id) const
{
    // A walk over the page's rows, not `rowOf`: this is also asked while the list is changing,
    // between its signals, before its index is rebuilt.
    for (const auto& row : calls()->rows()) {
        if (row.id == id)
            return CallRows::item(row);
    }
    return std::nullopt;
}

QDateTime CallsViewModel::now() const
{
    return toQDateTime(services_.now());
}

HubListModel* CallsViewModel::calls() const
{
    return pager_ ? pager_->rows() : emptyRows_.get();
}

void CallsViewModel::setDateFilter(const DateFilter& filter)
{
    if (filter == dateFilter_)
        return;
    dateFilter_ = filter;
    Q_EMIT dateFilterChanged();
    if (pager_) {
        listed_ = true;
        liveCall_->set(status_->liveCallID());
        pager_->setSelection(selectionFor(dateFilter_));
    }
}

int CallsViewModel::page() const
{
    return pager_ ? pager_->page() : 1;
}

void CallsViewModel::setPage(int page)
{
    if (!pager_)
        return;
    if (!listed_) {
        listed_ = true;
        pager_->setSelection(selectionFor(dateFilter_));
    }
    liveCall_->set(status_->liveCallID());
    pager_->setPage(page);
}

int CallsViewModel::pageCount() const
{
    return pager_ ? pager_->pageCount() : 1;
}

qint64 CallsViewModel::filteredCount() const
{
    return pager_ ? pager_->totalCount() : 0;
}

} // namespace CorvelleUI
