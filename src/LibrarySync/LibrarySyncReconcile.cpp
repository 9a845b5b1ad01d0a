// The reconciliation: for rows that reached the backend with change times before the pull's
// window (a computer offline for days pushing when it comes back), every table's ids and change
// times are walked in keyset pages, and the rows this computer lacks or holds older are fetched by
// id and applied as the pull applies them. Memory is bounded by one page of ids.
//
// The companion's name needs none: it is one row, which the backend only ever replaces with a later
// one, so nothing can arrive behind its cursor that is not older than what was pulled.

#include "LibrarySync/LibrarySyncReconcile.h"

#include <algorithm>
#include <type_traits>

#include "LibrarySync/LibrarySyncClient.h"
#include "LibrarySync/RestRequest.h"

namespace LibrarySync {

std::string stampColumns(LibrarySyncTable table)
{
    return table == LibrarySyncTable::folders ? "id,updated_at,deleted,scope" : "id,updated_at,deleted";
}

std::string idListFilter(const std::vector<std::string>& ids)
{
    std::string filter = "in.(";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0)
            filter.push_back(',');
        filter += quotedFilterValue(ids[i]);
    }
    filter.push_back(')');
    return filter;
}

bool needsFetch(const LibraryRowStamp& stamp, const std::optional<Date>& localTime)
{
    return localTime ? *localTime < stamp.updatedAt : !stamp.deleted;
}

std::vector<std::optional<Date>> LibrarySyncLocalStore::changeTimes(
    LibrarySyncTable table, const std::vector<LocalRowKey>& keys)
{
    std::vector<std::optional<Date>> times;
    times.reserve(keys.size());
    for (const auto& key : keys) {
        switch (table) {
        case LibrarySyncTable::recordings:
            times.push_back(recordingUpdatedAt(key.id));
            break;
        case LibrarySyncTable::chatConversations:
            times.push_back(conversationUpdatedAt(key.id));
            break;
        case LibrarySyncTable::chatMessages:
            times.push_back(messageUpdatedAt(key.id));
            break;
        case LibrarySyncTable::folders:
            times.push_back(folderUpdatedAt(key.id, key.scope));
            break;
        case LibrarySyncTable::dictionary:
            times.push_back(dictionaryEntryUpdatedAt(key.id));
            break;
        case LibrarySyncTable::meta:
            times.push_back(std::nullopt);
            break;
        }
    }
    return times;
}

std::shared_future<void> LibrarySyncClient::reconcile()
{
    return enqueue(CycleKind::reconcile, [this] {
        Cycle cycle;
        loadCursorsIfNeeded();
        runReconcile(cycle);
    });
}

bool LibrarySyncClient::reconcileDue() const
{
    const Date now = clock_->now();
    // A clock set back past the last reconciliation makes one due, rather than none for as long.
    return now >= nextReconcile_ || now < nextReconcile_.addingSeconds(-reconcileIntervalSeconds);
}

void LibrarySyncClient::runReconcile(Cycle& cycle)
{
    const Date began = clock_->now();
    const bool complete = reconcileTable<LibraryFolderDTO>(cycle) && reconcileTable<LibraryChatConversationDTO>(cycle)
        && reconcileTable<LibraryChatMessageDTO>(cycle) && reconcileTable<LibraryRecordingDTO>(cycle)
        && reconcileTable<LibraryDictionaryDTO>(cycle);
    // One that ended early is due again at the next pull.
    nextReconcile_ = complete ? began.addingSeconds(reconcileIntervalSeconds) : began;
    log(std::string("Corvelle library-sync path=reconcile outcome=") + (complete ? "done" : "ended"));
}

template <class Row> bool LibrarySyncClient::reconcileTable(Cycle& cycle)
{
    constexpr bool folders = std::is_same_v<Row, LibraryFolderDTO>;
    const auto table = Row::table;
    std::optional<KeysetCursor> position;
    while (canContinue(cycle)) {
        std::vector<Support::QueryItem> query { { "select", stampColumns(table) } };
        if (position)
            query.push_back({ "or", keysetFilter(*position) });
        query.push_back({ "order", std::string("updated_at.asc,id.asc") });
        query.push_back({ "limit", std::to_string(reconcilePageSize) });
        const auto body = fetchBody(cycle, table, query);
        if (!body)
            return false;
        std::vector<LibraryRowStamp> stamps;
        try {
            stamps = decodeReply<LibraryRowStamp>(*body);
        } catch (const RowDecodeError&) {
            return false;
        }
        if (stamps.empty())
            return true;
        std::vector<LocalRowKey> keys;
        keys.reserve(stamps.size());
        for (const auto& stamp : stamps) {
            if (folders && !stamp.scope)
                return false; // a folder is found by its scope: the page cannot be compared
            keys.push_back({ stamp.id, stamp.scope.value_or(std::string()) });
        }
        std::vector<std::optional<Date>> localTimes;
        try {
            localTimes = dependencies_.localStore->changeTimes(table, keys);
        } catch (...) {
            return false;
        }
        if (localTimes.size() != stamps.size())
            return false;
        std::vector<std::string> wanted;
        for (std::size_t i = 0; i < stamps.size(); ++i)
            if (needsFetch(stamps[i], localTimes[i]))
                wanted.push_back(stamps[i].id);
        for (std::size_t from = 0; from < wanted.size(); from += reconcileFetchSize) {
            const auto to = std::min(wanted.size(), from + reconcileFetchSize);
            const std::vector<std::string> chunk(
                wanted.begin() + static_cast<std::ptrdiff_t>(from), wanted.begin() + static_cast<std::ptrdiff_t>(to));
            const auto rows = fetch<Row>(cycle,
                { { "id", idListFilter(chunk) }, { "order", std::string("updated_at.asc,id.asc") },
                    { "limit", std::to_string(chunk.size()) } });
            if (!rows || !applyRows(*rows, {}))
                return false;
        }
        if (stamps.size() < reconcilePageSize)
            return true;
        const auto& last = stamps.back();
        if (position && !position->precedes(last.updatedAt, last.id)) {
            log(std::string("Corvelle library-sync path=reconcile table=") + info(table).restTable
                + " outcome=ended reason=page-did-not-advance");
            return false;
        }
        position = KeysetCursor { last.updatedAt, last.id };
    }
    return false;
}

} // namespace LibrarySync
