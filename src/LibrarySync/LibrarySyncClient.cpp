#include "LibrarySync/LibrarySyncClient.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "LibrarySync/RestRequest.h"
#include "Support/Log.h"

namespace LibrarySync {

namespace {

const KeysetCursor epochCursor {};

// The later of two positions in (time, id) order.
const KeysetCursor& furthest(const KeysetCursor& a, const KeysetCursor& b)
{
    return a.precedes(b.time, b.id) ? b : a;
}

} // namespace

std::string keysetFilter(const KeysetCursor& cursor)
{
    const auto time = writeTimestamp(cursor.time);
    return "(updated_at.gt." + time + ",and(updated_at.eq." + time + ",id.gt." + quotedFilterValue(cursor.id) + "))";
}

LibrarySyncClient::LibrarySyncClient(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
    , addressAllowed_(dependencies_.restBaseURL.isSecureOrLoopback())
    , clock_(dependencies_.clock ? dependencies_.clock : std::make_shared<Support::SystemClock>())
    , nextReconcile_(clock_->now().addingSeconds(reconcileIntervalSeconds))
    , queue_(std::make_unique<Support::SerialQueue>("com.corvelle.library-sync"))
{
    if (!addressAllowed_)
        log("Corvelle library-sync path=config outcome=refused reason=not-https");
}

LibrarySyncClient::~LibrarySyncClient()
{
    shutdown();
    queue_.reset();
}

void LibrarySyncClient::shutdown()
{
    stop_.request_stop();
}

std::shared_future<void> LibrarySyncClient::enqueue(CycleKind kind, std::function<void()> body)
{
    std::lock_guard lock(pendingMutex_);
    if (const auto waiting = pending_.find(kind); waiting != pending_.end())
        return waiting->second;
    auto promise = std::make_shared<std::promise<void>>();
    std::shared_future<void> future = promise->get_future().share();
    pending_.emplace(kind, future);
    queue_->async([this, kind, promise, body = std::move(body)] {
        {
            std::lock_guard lock(pendingMutex_);
            pending_.erase(kind);
        }
        if (!stop_.stop_requested())
            body();
        promise->set_value();
    });
    return future;
}

std::shared_future<void> LibrarySyncClient::sync()
{
    return enqueue(CycleKind::sync, [this] {
        Cycle cycle;
        runPushAll(cycle);
        runPullAll(cycle);
    });
}

std::shared_future<void> LibrarySyncClient::initialSyncIfNeeded()
{
    return enqueue(CycleKind::initial, [this] {
        loadCursorsIfNeeded();
        if (!startedEmpty_ || didFullSync_)
            return;
        didFullSync_ = true;
        Cycle cycle;
        runPushAll(cycle);
        runPullAll(cycle);
    });
}

std::shared_future<void> LibrarySyncClient::pushAll()
{
    return enqueue(CycleKind::push, [this] {
        Cycle cycle;
        runPushAll(cycle);
    });
}

std::shared_future<void> LibrarySyncClient::pullAll()
{
    return enqueue(CycleKind::pull, [this] {
        Cycle cycle;
        runPullAll(cycle);
    });
}

std::shared_future<void> LibrarySyncClient::resetForNewAccount()
{
    return enqueue(CycleKind::reset, [this] {
        cursors_ = {};
        cursorsLoaded_ = false;
        startedEmpty_ = false;
        didFullSync_ = false;
    });
}

SyncCursors LibrarySyncClient::currentCursors()
{
    return queue_->sync([this] {
        loadCursorsIfNeeded();
        return cursors_;
    });
}

void LibrarySyncClient::loadCursorsIfNeeded()
{
    if (cursorsLoaded_)
        return;
    std::optional<SyncCursors> loaded;
    if (dependencies_.loadCursors) {
        if (const auto text = dependencies_.loadCursors())
            loaded = SyncCursors::decode(*text);
    }
    cursors_ = loaded.value_or(SyncCursors {});
    startedEmpty_ = cursors_.empty();
    cursorsLoaded_ = true;
}

bool LibrarySyncClient::bind(Cycle& cycle, const std::string& user)
{
    if (cycle.user)
        return *cycle.user == user;
    cycle.user = user;
    if (cursors_.owner && *cursors_.owner != user) {
        // Another user's positions say nothing about this user's library.
        cursors_ = SyncCursors { user, {}, {} };
    } else {
        cursors_.owner = user;
    }
    return true;
}

std::optional<std::string> LibrarySyncClient::token(Cycle& cycle)
{
    if (!canContinue(cycle) || !addressAllowed_ || !dependencies_.tokenProvider)
        return std::nullopt;
    auto session = dependencies_.tokenProvider();
    if (!session)
        return std::nullopt;
    if (!bind(cycle, session->userID)) {
        cycle.ended = true;
        log("Corvelle library-sync path=cycle outcome=ended reason=user-changed");
        return std::nullopt;
    }
    return std::move(session->accessToken);
}

bool LibrarySyncClient::stillBound(Cycle& cycle)
{
    if (!canContinue(cycle))
        return false;
    const auto session = dependencies_.tokenProvider ? dependencies_.tokenProvider() : std::nullopt;
    if (!session || session->userID != cycle.user) {
        cycle.ended = true;
        log("Corvelle library-sync path=cycle outcome=ended reason=user-changed");
        return false;
    }
    return true;
}

bool LibrarySyncClient::canContinue(const Cycle& cycle) const
{
    return !cycle.ended && !stop_.stop_requested();
}

void LibrarySyncClient::persist()
{
    if (dependencies_.persistCursors)
        dependencies_.persistCursors(cursors_.encode());
}

void LibrarySyncClient::log(const std::string& line) const
{
    if (dependencies_.log)
        dependencies_.log(line);
    else
        Support::Log::info(line);
}

// ---- Push ----

void LibrarySyncClient::runPushAll(Cycle& cycle)
{
    loadCursorsIfNeeded();
    auto& store = *dependencies_.localStore;
    pushTable<LibraryFolderDTO>(
        cycle, [&](const KeysetCursor& after, std::size_t limit) { return store.changedFolders(after, limit); });
    pushTable<LibraryChatConversationDTO>(
        cycle, [&](const KeysetCursor& after, std::size_t limit) { return store.changedConversations(after, limit); });
    pushTable<LibraryChatMessageDTO>(
        cycle, [&](const KeysetCursor& after, std::size_t limit) { return store.changedMessages(after, limit); });
    pushTable<LibraryRecordingDTO>(
        cycle, [&](const KeysetCursor& after, std::size_t limit) { return store.changedRecordings(after, limit); });
    pushTable<LibraryDictionaryDTO>(cycle,
        [&](const KeysetCursor& after, std::size_t limit) { return store.changedDictionaryEntries(after, limit); });
    pushMeta(cycle);
}

template <class Row, class Query> void LibrarySyncClient::pushTable(Cycle& cycle, Query&& changedRows)
{
    const std::string key = info(Row::table).cursorKey;
    // Messages never change once written, so their walk resumes where the last accepted batch
    // left it. The other tables report only rows the backend does not have as they are; their walk
    // starts from the beginning every time, so that a change stamped before the stored cursor (a
    // clock set back, a row that came from a computer whose clock runs ahead) still goes out.
    constexpr bool resumes = std::is_same_v<Row, LibraryChatMessageDTO>;
    const auto stored = cursors_.push.find(key);
    KeysetCursor cursor = resumes && stored != cursors_.push.end() ? stored->second : epochCursor;
    while (canContinue(cycle)) {
        std::vector<Row> rows;
        try {
            rows = changedRows(cursor, pushBatchSize);
        } catch (...) {
            // A local store that cannot be read ends this push; its cursor has not moved, so the
            // next cycle sends the same rows.
            return;
        }
        if (rows.empty())
            break;
        const KeysetCursor last { rows.back().updatedAt, rows.back().id };
        const bool full = rows.size() >= pushBatchSize;
        // Each row becomes its own text and lets its fields go, and the texts are joined once at
        // their exact length: the batch is held about twice at most, never as rows, a JSON tree
        // of them all and a growing text at once.
        std::vector<std::string> texts;
        texts.reserve(rows.size());
        std::size_t length = 2;
        std::vector<SentRow> sent;
        for (auto& row : rows) {
            try {
                texts.push_back(Support::Json::compact(toJson(row)));
            } catch (const RowEncodeError&) {
                // Left out: waiting would hold back every later row of the table. It stays unsent,
                // and each push passes it with this line.
                log(std::string("Corvelle library-sync path=push table=") + info(Row::table).restTable
                    + " outcome=row-skipped reason=unencodable");
                continue;
            }
            // The text grew by doubling: kept at its size, the texts add up to the body's length.
            texts.back().shrink_to_fit();
            length += texts.back().size() + 1;
            if constexpr (std::is_same_v<Row, LibraryFolderDTO>)
                sent.push_back({ std::move(row.id), std::move(row.scope), row.updatedAt });
            else
                sent.push_back({ std::move(row.id), {}, row.updatedAt });
            row = Row {};
        }
        rows = {};
        if (!texts.empty()) {
            std::string body;
            body.reserve(length);
            body += '[';
            for (auto& text : texts) {
                if (body.size() > 1)
                    body += ',';
                body += text;
                std::string().swap(text);
            }
            body += ']';
            texts = {};
            if (!upsert(cycle, Row::table, std::move(body)) || !canContinue(cycle))
                return;
            try {
                dependencies_.localStore->markSent(Row::table, sent);
            } catch (...) {
                // The rows stay reported and go out once more: the backend keeps its row for an
                // equal time.
            }
        }
        cursor = last;
        cursors_.push[key] = cursor;
        persist();
        if (!full)
            break;
    }
    pushTombstones(cycle, Row::table);
}

void LibrarySyncClient::pushTombstones(Cycle& cycle, LibrarySyncTable table)
{
    auto& store = *dependencies_.localStore;
    while (canContinue(cycle)) {
        std::vector<LocalTombstone> queued;
        try {
            queued = store.tombstones(table, pushBatchSize);
        } catch (...) {
            // The deletions stay queued locally for the next cycle.
            return;
        }
        for (const auto& tombstone : queued) {
            if (!markDeleted(cycle, tombstone) || !canContinue(cycle))
                return;
            try {
                store.tombstoneSent(tombstone);
            } catch (...) {
                // The deletion stays queued locally and goes again next cycle.
                return;
            }
        }
        if (queued.size() < pushBatchSize)
            return;
    }
}

bool LibrarySyncClient::markDeleted(Cycle& cycle, const LocalTombstone& tombstone)
{
    const auto accessToken = token(cycle);
    if (!accessToken)
        return false;
    const auto time = writeTimestamp(tombstone.deletedAt);
    // Only a backend row older than the deletion becomes a tombstone: a later edit made elsewhere
    // wins over it. A reply that matched no row is a success too.
    const auto url = dependencies_.restBaseURL.appendingPathComponent(info(tombstone.table).restTable)
                         .withQueryItems({ { "id", "eq." + tombstone.id }, { "updated_at", "lt." + time } });
    Json body = { { "deleted", true }, { "updated_at", time } };
    const auto request = restRequest(
        url, "PATCH", dependencies_.apikey, *accessToken, Support::Json::compact(body), std::string("return=minimal"));
    const int status = sendForStatus(dependencies_.transport, request, stop_.get_token());
    return status >= 200 && status <= 299 && stillBound(cycle);
}

void LibrarySyncClient::pushMeta(Cycle& cycle)
{
    if (!canContinue(cycle))
        return;
    const std::string key = info(LibrarySyncTable::meta).cursorKey;
    const auto found = cursors_.push.find(key);
    const Date since = found != cursors_.push.end() ? found->second.time : Date {};
    std::optional<LibraryMetaDTO> row;
    try {
        row = dependencies_.localStore->changedMeta(since);
    } catch (...) {
        // The cursor has not moved: the next cycle reads the same change again.
        return;
    }
    if (!row)
        return;
    Json body = Json::array({ toJson(*row) });
    if (!upsert(cycle, LibrarySyncTable::meta, Support::Json::compact(body)) || !canContinue(cycle))
        return;
    cursors_.push[key] = KeysetCursor { row->updatedAt, {} };
    persist();
}

bool LibrarySyncClient::upsert(Cycle& cycle, LibrarySyncTable table, std::string body)
{
    const auto accessToken = token(cycle);
    if (!accessToken)
        return false;
    const auto url = dependencies_.restBaseURL.appendingPathComponent(info(table).restTable)
                         .withQueryItems({ { "on_conflict", std::string(info(table).conflictColumn) } });
    const auto request = restRequest(url, "POST", dependencies_.apikey, *accessToken, std::move(body),
        std::string("resolution=merge-duplicates,return=minimal"));
    const int status = sendForStatus(dependencies_.transport, request, stop_.get_token());
    return status >= 200 && status <= 299 && stillBound(cycle);
}

// ---- Pull ----

void LibrarySyncClient::runPullAll(Cycle& cycle)
{
    loadCursorsIfNeeded();
    pullTable<LibraryFolderDTO>(cycle);
    pullTable<LibraryChatConversationDTO>(cycle);
    pullTable<LibraryChatMessageDTO>(cycle);
    pullTable<LibraryRecordingDTO>(cycle);
    pullTable<LibraryDictionaryDTO>(cycle);
    pullMeta(cycle);
    if (reconcileDue())
        runReconcile(cycle);
}

std::optional<Date> LibrarySyncClient::localTimeOf(const LibraryFolderDTO& row)
{
    return dependencies_.localStore->folderUpdatedAt(row.id, row.scope);
}

std::optional<Date> LibrarySyncClient::localTimeOf(const LibraryChatConversationDTO& row)
{
    return dependencies_.localStore->conversationUpdatedAt(row.id);
}

std::optional<Date> LibrarySyncClient::localTimeOf(const LibraryChatMessageDTO& row)
{
    return dependencies_.localStore->messageUpdatedAt(row.id);
}

std::optional<Date> LibrarySyncClient::localTimeOf(const LibraryRecordingDTO& row)
{
    return dependencies_.localStore->recordingUpdatedAt(row.id);
}

std::optional<Date> LibrarySyncClient::localTimeOf(const LibraryDictionaryDTO& row)
{
    return dependencies_.localStore->dictionaryEntryUpdatedAt(row.id);
}

void LibrarySyncClient::applyRow(const LibraryFolderDTO& row)
{
    auto& store = *dependencies_.localStore;
    row.deleted ? store.applyFolderTombstone(row.id, row.scope) : store.applyRemoteFolder(row);
}

void LibrarySyncClient::applyRow(const LibraryChatConversationDTO& row)
{
    auto& store = *dependencies_.localStore;
    row.deleted ? store.applyConversationTombstone(row.id) : store.applyRemoteConversation(row);
}

void LibrarySyncClient::applyRow(const LibraryChatMessageDTO& row)
{
    auto& store = *dependencies_.localStore;
    row.deleted ? store.applyMessageTombstone(row.id) : store.applyRemoteMessage(row);
}

void LibrarySyncClient::applyRow(const LibraryRecordingDTO& row)
{
    auto& store = *dependencies_.localStore;
    row.deleted ? store.applyRecordingTombstone(row.id) : store.applyRemoteRecording(row);
}

void LibrarySyncClient::applyRow(const LibraryDictionaryDTO& row)
{
    auto& store = *dependencies_.localStore;
    row.deleted ? store.applyDictionaryEntryTombstone(row.id) : store.applyRemoteDictionaryEntry(row);
}

template <class Row> bool LibrarySyncClient::applyRows(const std::vector<Row>& rows, const std::string& cursorKey)
{
    if (rows.empty())
        return true;
    const auto held = cursors_.pull.find(cursorKey);
    const KeysetCursor from = held != cursors_.pull.end() ? held->second : epochCursor;
    if constexpr (std::is_same_v<Row, LibraryRecordingDTO>) {
        // The bulk of a library: the whole page and its cursor in one transaction.
        auto advanced = cursors_;
        if (!cursorKey.empty())
            advanced.pull[cursorKey] = furthest(from, KeysetCursor { rows.back().updatedAt, rows.back().id });
        bool applied = false;
        try {
            applied = cursorKey.empty()
                ? dependencies_.localStore->applyRecordingPage(rows, {}, {})
                : dependencies_.localStore->applyRecordingPage(rows, cursorsKey, advanced.encode());
        } catch (...) {
            return false; // rolled back whole: the next pull asks for this page again
        }
        if (applied) {
            cursors_ = std::move(advanced);
            return true;
        }
    }
    // Rows are applied up to the first one the store cannot take; the cursor stops before it,
    // so the next pull asks for it again.
    KeysetCursor reached = from;
    bool failed = false;
    for (const auto& row : rows) {
        try {
            const auto local = localTimeOf(row);
            if (!local || *local < row.updatedAt)
                applyRow(row);
        } catch (...) {
            failed = true;
            break;
        }
        reached = furthest(reached, KeysetCursor { row.updatedAt, row.id });
    }
    if (!cursorKey.empty() && reached != from) {
        cursors_.pull[cursorKey] = reached;
        persist();
    }
    return !failed;
}

template bool LibrarySyncClient::applyRows(const std::vector<LibraryFolderDTO>&, const std::string&);
template bool LibrarySyncClient::applyRows(const std::vector<LibraryChatConversationDTO>&, const std::string&);
template bool LibrarySyncClient::applyRows(const std::vector<LibraryChatMessageDTO>&, const std::string&);
template bool LibrarySyncClient::applyRows(const std::vector<LibraryRecordingDTO>&, const std::string&);
template bool LibrarySyncClient::applyRows(const std::vector<LibraryDictionaryDTO>&, const std::string&);

bool LibrarySyncClient::applyMeta(const LibraryMetaDTO& row)
{
    auto& store = *dependencies_.localStore;
    try {
        const auto local = store.metaUpdatedAt();
        if (!local || *local < row.updatedAt)
            store.applyRemoteMeta(row);
    } catch (...) {
        // Not applied: the pull's cursor stays, so the row comes again next cycle.
        return false;
    }
    return true;
}

std::optional<std::string> LibrarySyncClient::fetchBody(
    Cycle& cycle, LibrarySyncTable table, const std::vector<Support::QueryItem>& query)
{
    const auto accessToken = token(cycle);
    if (!accessToken)
        return std::nullopt;
    const auto url = dependencies_.restBaseURL.appendingPathComponent(info(table).restTable).withQueryItems(query);
    const auto request = restRequest(url, "GET", dependencies_.apikey, *accessToken, std::nullopt, std::nullopt);
    std::string body;
    const int status = sendForStatus(dependencies_.transport, request, stop_.get_token(), &body);
    if (status < 200 || status > 299 || !stillBound(cycle))
        return std::nullopt;
    return body;
}

template <class Row>
std::optional<std::vector<Row>> LibrarySyncClient::fetch(Cycle& cycle, const std::vector<Support::QueryItem>& query)
{
    const auto body = fetchBody(cycle, Row::table, query);
    if (!body)
        return std::nullopt;
    try {
        return decodeReply<Row>(*body);
    } catch (const RowDecodeError&) {
        return std::nullopt;
    }
}

// The reconciliation (LibrarySyncReconcile.cpp) fetches whole rows as the pull does.
template std::optional<std::vector<LibraryFolderDTO>> LibrarySyncClient::fetch(
    Cycle&, const std::vector<Support::QueryItem>&);
template std::optional<std::vector<LibraryChatConversationDTO>> LibrarySyncClient::fetch(
    Cycle&, const std::vector<Support::QueryItem>&);
template std::optional<std::vector<LibraryChatMessageDTO>> LibrarySyncClient::fetch(
    Cycle&, const std::vector<Support::QueryItem>&);
template std::optional<std::vector<LibraryRecordingDTO>> LibrarySyncClient::fetch(
    Cycle&, const std::vector<Support::QueryItem>&);
template std::optional<std::vector<LibraryDictionaryDTO>> LibrarySyncClient::fetch(
    Cycle&, const std::vector<Support::QueryItem>&);
template std::optional<std::vector<LibraryMetaDTO>> LibrarySyncClient::fetch(
    Cycle&, const std::vector<Support::QueryItem>&);

template <class Row> bool LibrarySyncClient::endsAfter(const KeysetCursor& cursor, const Row& last) const
{
    if (cursor.precedes(last.updatedAt, last.id))
        return true;
    log(std::string("Corvelle library-sync path=pull table=") + info(Row::table).restTable
        + " outcome=ended reason=page-did-not-advance");
    return false;
}

template <class Row> void LibrarySyncClient::pullTable(Cycle& cycle)
{
    const std::string key = info(Row::table).cursorKey;
    const auto stored = cursors_.pull.find(key);
    const KeysetCursor held = stored != cursors_.pull.end() ? stored->second : epochCursor;
    // A row stamped before the cursor may have reached the backend after it (its computer pushed
    // late): the pull starts the window before the cursor, and rows already held as late or later
    // are passed over by the rule. The stored cursor never moves back.
    const bool looksBack = held != epochCursor && dependencies_.pullLookBackSeconds > 0;
    KeysetCursor position
        = looksBack ? KeysetCursor { held.time.addingSeconds(-dependencies_.pullLookBackSeconds), {} } : held;
    bool fromTime = looksBack || position == epochCursor;
    while (canContinue(cycle)) {
        std::vector<Support::QueryItem> query;
        // The first page of a table asks from its time alone; every later one by the keyset, so
        // rows sharing one instant are neither asked again for ever nor passed over.
        if (fromTime)
            query.push_back({ "updated_at", "gt." + writeTimestamp(position.time) });
        else
            query.push_back({ "or", keysetFilter(position) });
        query.push_back({ "order", std::string("updated_at.asc,id.asc") });
        query.push_back({ "limit", std::to_string(pullPageSize) });
        const auto rows = fetch<Row>(cycle, query);
        if (!rows || rows->empty() || !applyRows(*rows, key))
            return;
        if (rows->size() < pullPageSize || !endsAfter(position, rows->back()))
            return;
        position = KeysetCursor { rows->back().updatedAt, rows->back().id };
        fromTime = false;
    }
}

void LibrarySyncClient::pullMeta(Cycle& cycle)
{
    if (!canContinue(cycle))
        return;
    const std::string key = info(LibrarySyncTable::meta).cursorKey;
    const auto found = cursors_.pull.find(key);
    const Date since = found != cursors_.pull.end() ? found->second.time : Date {};
    const Date from = found != cursors_.pull.end() && dependencies_.pullLookBackSeconds > 0
        ? since.addingSeconds(-dependencies_.pullLookBackSeconds)
        : since;
    const auto rows = fetch<LibraryMetaDTO>(cycle,
        { { "updated_at", "gt." + writeTimestamp(from) }, { "order", std::string("updated_at.asc") },
            { "limit", std::to_string(pullPageSize) } });
    if (!rows || rows->empty())
        return;
    Date reached = since;
    for (const auto& row : *rows) {
        if (!applyMeta(row))
            break;
        reached = std::max(reached, row.updatedAt);
    }
    if (reached != since) {
        cursors_.pull[key] = KeysetCursor { reached, {} };
        persist();
    }
}

} // namespace LibrarySync
