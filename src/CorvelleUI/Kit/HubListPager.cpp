#include "HubListPager.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "ListPager.h"
#include "NumberedPageRead.h"
#include "Support/Log.h"

namespace CorvelleUI {

// What one read brought back, made into rows off the UI thread.
struct HubListPager::Read {
    QList<HubListRow> rows;
    // Numbered form: the page actually read, and the count of the selection.
    int page = 1;
    std::int64_t count = 0;
    // The last recording read, where a further fetch continues.
    std::optional<Store::RecordingPageCursor> last;
    bool cameUpShort = false;
    std::optional<std::string> failure;
};

namespace {

    Store::RecordingPageRequest requestFor(const RecordingSelection& selection)
    {
        Store::RecordingPageRequest request;
        request.kind = selection.kind;
        request.earliest = selection.earliest;
        request.latest = selection.latest;
        return request;
    }

} // namespace

std::shared_ptr<HubListPager> HubListPager::create(Form form, std::shared_ptr<Store::RecordingStore> store,
    std::unique_ptr<HubListModel> rows, RowMaker makeRow, Support::AsyncFlow flow)
{
    std::shared_ptr<HubListPager> pager(
        new HubListPager(form, std::move(store), std::move(rows), std::move(makeRow), std::move(flow)));
    if (form == Form::fetching) {
        const std::weak_ptr<HubListPager> weak = pager;
        pager->rows_->setFetching(
            [weak] {
                const auto self = weak.lock();
                return self && self->canFetchMore();
            },
            [weak] {
                if (const auto self = weak.lock())
                    self->fetchMore();
            });
    }
    return pager;
}

HubListPager::HubListPager(Form form, std::shared_ptr<Store::RecordingStore> store, std::unique_ptr<HubListModel> rows,
    RowMaker makeRow, Support::AsyncFlow flow)
    : form_(form)
    , store_(std::move(store))
    , rows_(std::move(rows))
    , makeRow_(std::move(makeRow))
    , flow_(std::move(flow))
{
}

HubListPager::~HubListPager()
{
    rows_->setFetching({}, {});
}

void HubListPager::setSelection(RecordingSelection selection)
{
    selection_ = std::move(selection);
    if (form_ == Form::numbered) {
        if (page_ != 1) {
            page_ = 1;
            Q_EMIT pageChanged();
        }
        readNumbered(1);
    }
    else
        readFrom(std::nullopt, fetchSize, Placement::replace);
}

void HubListPager::setPage(int page)
{
    if (form_ != Form::numbered || page == page_)
        return;
    page_ = page;
    Q_EMIT pageChanged();
    readNumbered(page);
}

void HubListPager::refresh()
{
    if (form_ == Form::numbered)
        readNumbered(page_);
    else
        readFrom(std::nullopt, std::max<std::int64_t>(fetchSize, rows_->count()), Placement::replace);
}

bool HubListPager::canFetchMore() const
{
    return form_ == Form::fetching && !exhausted_ && !fetching_ && cursor_.has_value();
}

void HubListPager::fetchMore()
{
    if (!canFetchMore())
        return;
    readFrom(cursor_, nextFetchSize(rows_->count()), Placement::append);
}

std::int64_t HubListPager::nextFetchSize(std::int64_t held)
{
    return std::clamp<std::int64_t>(held / 4, fetchSize, largestFetch);
}

void HubListPager::readNumbered(int page)
{
    setLoading(true);
    flow_.runLatest(
        shared_from_this(), &HubListPager::generation_,
        [store = store_, makeRow = makeRow_, request = requestFor(selection_), page](std::stop_token) {
            Read read;
            try {
                const auto numbered = readNumberedPage(*store, request, page);
                read.count = numbered.count;
                read.page = numbered.page;
                for (const auto& recording : numbered.recordings)
                    read.rows.append(makeRow(recording));
            } catch (const std::exception& error) {
                read.failure = error.what();
            }
            return read;
        },
        [](HubListPager& self, Read read) { self.show(std::move(read), Placement::replace); });
}

HubListPager::Read HubListPager::readOf(
    const std::vector<AppCore::Recording>& recordings, const RowMaker& makeRow, std::int64_t limit)
{
    Read read;
    read.rows.reserve(std::ssize(recordings));
    for (const auto& recording : recordings)
        read.rows.append(makeRow(recording));
    if (!recordings.empty())
        read.last = Store::RecordingPageCursor { recordings.back().createdAt, recordings.back().id };
    read.cameUpShort = std::ssize(recordings) < limit;
    return read;
}

void HubListPager::readFrom(std::optional<Store::RecordingPageCursor> after, std::int64_t limit, Placement placement)
{
    auto request = requestFor(selection_);
    request.after = std::move(after);
    request.limit = limit;
    // A further fetch the store can answer at once lands before the view asks again, as a list
    // filled by hand would: no hop to a worker and back, and no frame drawn between the fetches
    // of one scroll. A store busy with another caller is waited for on a worker, as every other
    // read is.
    if (placement == Placement::append && !showing_) {
        try {
            if (const auto recordings = store_->recordingPageIfFree(request)) {
                generation_.next();
                show(readOf(*recordings, makeRow_, request.limit), placement);
                return;
            }
        } catch (const std::exception& error) {
            Read failed;
            failed.failure = error.what();
            show(std::move(failed), placement);
            return;
        }
    }
    fetching_ = true;
    setLoading(true);
    flow_.runLatest(
        shared_from_this(), &HubListPager::generation_,
        [store = store_, makeRow = makeRow_, request](std::stop_token) {
            Read read;
            try {
                read = readOf(store->recordingPage(request), makeRow, request.limit);
            } catch (const std::exception& error) {
                read.failure = error.what();
            }
            return read;
        },
        [placement](HubListPager& self, Read read) { self.show(std::move(read), placement); });
}

void HubListPager::show(Read read, Placement placement)
{
    fetching_ = false;
    if (read.failure) {
        setLoading(false);
        Support::Log::error("Corvelle hub: a list's recordings could not be read: {}", *read.failure);
        return;
    }
    if (form_ == Form::numbered) {
        const auto pages = ListPager::pageCount(read.count, ListPager::pageSize);
        rows_->setRows(std::move(read.rows));
        if (read.page != page_) {
            page_ = read.page;
            Q_EMIT pageChanged();
        }
        if (pages != pageCount_) {
            pageCount_ = pages;
            Q_EMIT pageCountChanged();
        }
        if (read.count != totalCount_) {
            totalCount_ = read.count;
            Q_EMIT totalCountChanged();
        }
        // The read ends once its page and counts are on show: whoever waits for the end sees
        // what it brought, never the rows of the page before or none.
        setLoading(false);
        return;
    }
    setLoading(false);
    // Where the next fetch starts is settled before the rows land: a view may ask for more
    // while they are being inserted.
    if (read.last)
        cursor_ = read.last;
    else if (placement == Placement::replace)
        cursor_.reset();
    exhausted_ = read.cameUpShort;
    // A view that asks for more while the rows land is answered on a worker, never by a read
    // nested in this one.
    showing_ = true;
    if (placement == Placement::append)
        rows_->appendRows(std::move(read.rows));
    else
        rows_->setRows(std::move(read.rows));
    showing_ = false;
    if (rows_->count() != totalCount_) {
        totalCount_ = rows_->count();
        Q_EMIT totalCountChanged();
    }
}

void HubListPager::setLoading(bool loading)
{
    if (loading == loading_)
        return;
    loading_ = loading;
    Q_EMIT loadingChanged();
}

} // namespace CorvelleUI
