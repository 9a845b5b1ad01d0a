// The assistant page's first read of a workspace: the first page (50) of the conversations filed
// in one folder and updated in the last 7 days, with its count, from a database of 10 000
// conversations in 20 folders and 200 000 messages. Measured through the store's public calls
// (its lock, its statement cache, its row codec), and beside them the floor: the best
// hand-written query for the same rows with the sqlite3 C API on a connection of its own, on the
// same index (folder_id, updated_at, id), its statement prepared once and reset for each call,
// the rows decoded into the same values. Before the runs the floor is checked to return exactly
// what the store returns. After the runs each form's median and its ratio to the floor's.
//
// The database is built once per process in a scratch folder under $TMPDIR and removed at exit.
#include <benchmark/benchmark.h>

#include "MedianCollector.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FailingRuns.h"
#include "Store/ChatStoring.h"
#include "Store/SQLiteStore.h"
#include "Support/Date.h"

namespace {

constexpr int conversationCount = 10000;
constexpr int folderCount = 20;
constexpr int messagesPerConversation = 20;
constexpr std::int64_t pageSize = 50;
constexpr double day = 86400;

struct ChatLibrary {
    std::filesystem::path folder;
    std::unique_ptr<Store::SQLiteStore> store;
    sqlite3* raw = nullptr;
    Support::Date now;
    Store::ConversationFilter filter;

    ChatLibrary()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/chat-page-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no scratch folder");
        }
        folder = pattern;
        const auto path = (folder / "chats.sqlite").string();
        store = std::make_unique<Store::SQLiteStore>(path);
        now = Support::Date::fromSecondsSince1970(1772712000);
        for (int folderIndex = 0; folderIndex < folderCount; ++folderIndex) {
            store->createChatFolder("F" + std::to_string(folderIndex), "Folder " + std::to_string(folderIndex),
                Support::Date::fromSecondsSince1970(now.secondsSince1970() - 400 * day));
        }
        // Conversations spread over 30 days, the newest now, so that a week of one folder fills more
        // than a page; each ends with its last message.
        for (int index = 0; index < conversationCount; ++index) {
            const auto id = "C" + std::to_string(100000 + index);
            const double last = now.secondsSince1970() - (conversationCount - index) * (30 * day / conversationCount);
            store->createConversation(id, Support::Date::fromSecondsSince1970(last - messagesPerConversation * 60));
            for (int message = 0; message < messagesPerConversation; ++message) {
                store->appendMessage({ id + "-" + std::to_string(message), id,
                    message % 2 == 0 ? Store::ZibboMessage::Role::user : Store::ZibboMessage::Role::assistant,
                    "message " + std::to_string(message) + " of the conversation " + id,
                    Support::Date::fromSecondsSince1970(last - (messagesPerConversation - 1 - message) * 60), {} });
            }
            if (index % 3 != 0) {
                store->moveConversation(id, "F" + std::to_string(index % folderCount));
            }
            if (index % 2 == 0) {
                store->renameConversation(id, "Conversation " + std::to_string(index));
            }
        }
        filter.folderID = "F7";
        filter.earliest = Support::Date::fromSecondsSince1970(now.secondsSince1970() - 7 * day);
        filter.latest = now;
        if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            throw std::runtime_error("the floor's connection did not open");
        }
    }
    ~ChatLibrary()
    {
        sqlite3_close(raw);
        store.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

ChatLibrary& library()
{
    static ChatLibrary made;
    return made;
}

std::optional<std::string> optionalText(sqlite3_stmt* statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
        static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// The page and its count by hand, each statement prepared once.
class Floor {
public:
    explicit Floor(sqlite3* db)
    {
        prepare(db,
            "SELECT id, title, folder_id, created_at, updated_at FROM chat_conversations "
            "WHERE folder_id = ?1 AND updated_at >= ?2 AND updated_at <= ?3 "
            "ORDER BY updated_at DESC, id DESC LIMIT ?4;",
            &page_);
        prepare(db,
            "SELECT count(*) FROM chat_conversations WHERE folder_id = ?1 AND updated_at >= ?2 AND updated_at <= ?3;",
            &count_);
    }
    ~Floor()
    {
        sqlite3_finalize(page_);
        sqlite3_finalize(count_);
    }
    Floor(const Floor&) = delete;
    Floor& operator=(const Floor&) = delete;

    std::vector<Store::ChatConversation> firstPage(const Store::ConversationFilter& filter)
    {
        bindFilter(page_, filter);
        sqlite3_bind_int64(page_, 4, pageSize);
        std::vector<Store::ChatConversation> rows;
        rows.reserve(pageSize);
        while (sqlite3_step(page_) == SQLITE_ROW) {
            rows.push_back(Store::ChatConversation { *optionalText(page_, 0), optionalText(page_, 1),
                optionalText(page_, 2), Support::Date::fromSecondsSince1970(sqlite3_column_double(page_, 3)),
                Support::Date::fromSecondsSince1970(sqlite3_column_double(page_, 4)) });
        }
        sqlite3_reset(page_);
        return rows;
    }
    std::int64_t count(const Store::ConversationFilter& filter)
    {
        bindFilter(count_, filter);
        const std::int64_t counted = sqlite3_step(count_) == SQLITE_ROW ? sqlite3_column_int64(count_, 0) : 0;
        sqlite3_reset(count_);
        return counted;
    }

private:
    static void prepare(sqlite3* db, const char* sql, sqlite3_stmt** statement)
    {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) != SQLITE_OK) {
            throw std::runtime_error(sqlite3_errmsg(db));
        }
    }
    static void bindFilter(sqlite3_stmt* statement, const Store::ConversationFilter& filter)
    {
        sqlite3_bind_text(statement, 1, filter.folderID->c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(statement, 2, filter.earliest->secondsSince1970());
        sqlite3_bind_double(statement, 3, filter.latest->secondsSince1970());
    }

    sqlite3_stmt* page_ = nullptr;
    sqlite3_stmt* count_ = nullptr;
};

Floor& floor()
{
    static Floor made(library().raw);
    return made;
}

void workspacePageStore(benchmark::State& state)
{
    auto& lib = library();
    for (auto _ : state) {
        benchmark::DoNotOptimize(lib.store->conversationPage({ lib.filter, std::nullopt, pageSize }));
        benchmark::DoNotOptimize(lib.store->conversationCount(lib.filter));
    }
}

void workspacePageFloor(benchmark::State& state)
{
    auto& lib = library();
    auto& by = floor();
    for (auto _ : state) {
        benchmark::DoNotOptimize(by.firstPage(lib.filter));
        benchmark::DoNotOptimize(by.count(lib.filter));
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    auto& lib = library();
    const auto stored = lib.store->conversationPage({ lib.filter, std::nullopt, pageSize });
    if (stored.empty() || stored != floor().firstPage(lib.filter)
        || lib.store->conversationCount(lib.filter) != floor().count(lib.filter)) {
        std::fprintf(stderr, "ChatPageBench: the floor gives other rows than the store\n");
        return 1;
    }
    std::printf("the workspace's first page: %zu of %lld conversations\n", stored.size(),
        static_cast<long long>(floor().count(lib.filter)));

    benchmark::RegisterBenchmark("WorkspacePage/Store", workspacePageStore)
        ->Repetitions(15)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("WorkspacePage/Floor", workspacePageFloor)
        ->Repetitions(15)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
    MedianCollector reporter;
    const auto ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto store = reporter.medians["WorkspacePage/Store"];
    const auto floorTime = reporter.medians["WorkspacePage/Floor"];
    if (floorTime > 0) {
        std::printf("\nmedian: store %.1f us, floor %.1f us, ratio %.2f\n", store, floorTime, store / floorTime);
    }
    benchmark::Shutdown();
    return Bench::exitStatus(ran, reporter.failed);
}
