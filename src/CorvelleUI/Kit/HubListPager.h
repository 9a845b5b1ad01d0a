#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "AppCore/Recording.h"
#include "HubListModel.h"
#include "Store/RecordingStore.h"
#include "Support/AsyncFlow.h"
#include "Support/Date.h"

namespace CorvelleUI {

// Which recordings a list shows: one kind or every kind, within inclusive bounds of their
// creation time.
struct RecordingSelection {
    std::optional<AppCore::Recording::Kind> kind;
    std::optional<Support::Date> earliest;
    std::optional<Support::Date> latest;

    bool operator==(const RecordingSelection&) const = default;
};

// Fills a hub list from the recording store, newest first, in one of two forms: numbered
// pages of `ListPager::pageSize` rows (a page strip under the list), or a list that grows each
// time its view asks for more, read by the store's cursor: `fetchSize` rows at first, then a
// quarter of the rows it holds, at most `largestFetch`. A view draws a frame for every fetch
// that lands, so a list scrolled far fetches in larger steps and its cost stays in proportion
// to its rows. A further fetch that the store can read at once (`recordingPageIfFree`) is read
// and shown before `fetchMore` returns; every other read runs off the UI thread, and when
// requests overlap only the newest one's rows are shown. A read that fails keeps the rows on
// show and logs its cause. Made through `create`, so that a
// read in flight keeps nothing alive beyond it; UI thread.
class HubListPager : public QObject, public std::enable_shared_from_this<HubListPager> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its page's model")
    // The list it fills.
    Q_PROPERTY(CorvelleUI::HubListModel* rows READ rows CONSTANT)
    // Numbered form: the 1-based page on show (or asked for), and the number of pages (1 for
    // an empty list). The fetching form stays on page 1 of 1.
    Q_PROPERTY(int page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY pageCountChanged)
    // How many recordings the selection holds (numbered form; in the fetching form the rows
    // read so far).
    Q_PROPERTY(qint64 totalCount READ totalCount NOTIFY totalCountChanged)
    // True while a read is in flight.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    enum class Form { numbered, fetching };
    // Rows the first fetch reads, and the most that any fetch reads.
    static constexpr int fetchSize = 50;
    static constexpr int largestFetch = 1000;
    // Rows a further fetch reads after `held` rows.
    static std::int64_t nextFetchSize(std::int64_t held);

    // Makes a row of the list from a recording; called off the UI thread, or on it for a further
    // fetch the store answered at once.
    using RowMaker = std::function<HubListRow(const AppCore::Recording&)>;

    static std::shared_ptr<HubListPager> create(Form form, std::shared_ptr<Store::RecordingStore> store,
        std::unique_ptr<HubListModel> rows, RowMaker makeRow, Support::AsyncFlow flow);
    ~HubListPager() override;

    HubListModel* rows() const { return rows_.get(); }
    Form form() const { return form_; }
    int page() const { return page_; }
    int pageCount() const { return pageCount_; }
    qint64 totalCount() const { return totalCount_; }
    bool loading() const { return loading_; }
    const RecordingSelection& selection() const { return selection_; }

    // Shows another selection from its first page (a new filter).
    void setSelection(RecordingSelection selection);
    // Numbered form: shows page `page`, raised to 1 and lowered to the last page once the
    // count is known. The same page as on show does nothing.
    void setPage(int page);
    // Reads what is on show again (the store changed): the same page, or as many rows as
    // the fetching form holds, shown as changes to the rows already there.
    Q_INVOKABLE void refresh();
    // Fetching form: whether the store may hold further rows and no fetch is in flight.
    bool canFetchMore() const;
    // Fetching form: reads the next `nextFetchSize` rows after the last one on show, at once
    // when the store is free.
    void fetchMore();

Q_SIGNALS:
    void pageChanged();
    void pageCountChanged();
    void totalCountChanged();
    void loadingChanged();

private:
    struct Read;
    enum class Placement { replace, append };

    HubListPager(Form form, std::shared_ptr<Store::RecordingStore> store, std::unique_ptr<HubListModel> rows,
        RowMaker makeRow, Support::AsyncFlow flow);
    void readNumbered(int page);
    void readFrom(std::optional<Store::RecordingPageCursor> after, std::int64_t limit, Placement placement);
    // The rows of `recordings`, read with that limit, and where a further fetch continues.
    static Read readOf(const std::vector<AppCore::Recording>& recordings, const RowMaker& makeRow, std::int64_t limit);
    void show(Read read, Placement placement);
    void setLoading(bool loading);

    const Form form_;
    const std::shared_ptr<Store::RecordingStore> store_;
    const std::unique_ptr<HubListModel> rows_;
    const RowMaker makeRow_;
    const Support::AsyncFlow flow_;
    Support::Generation generation_;

    RecordingSelection selection_;
    int page_ = 1;
    int pageCount_ = 1;
    qint64 totalCount_ = 0;
    bool loading_ = false;
    // Fetching form: where the next fetch starts, and whether the last read came up short.
    std::optional<Store::RecordingPageCursor> cursor_;
    bool exhausted_ = false;
    bool fetching_ = false;
    // While rows land on the list.
    bool showing_ = false;
};

} // namespace CorvelleUI
