// What the sync's two guards against rows that reach the backend late cost when there is nothing
// to bring: a pull that reads the hour before its cursor again, beside the least that finds the
// same answer (the floor: the same pages of whole rows from an hour before the newest local change,
// parsed, and each compared with the local change times of that hour read in one query, plus one
// request for each other table) and, for reference, the same pull reading from its cursor alone;
// and a reconciliation of a whole library, beside the least that finds the same answer (the same
// pages of ids and change times, parsed, and compared with the local change times read in one
// scan, plus the one empty page of each other table). Goal: within twice the floor.
//
// The floors are written bare, with none of the client's code: the same requests (addresses,
// header fields) sent on one libcurl easy handle that keeps its connection, the replies parsed
// with nlohmann::json, the timestamps read and written by hand, and the local times read through
// SQLite's C API. Each is run once before anything is timed, and fails loudly when it finds a row
// to bring or sends other requests than the client.
//
// The backend runs in a process of its own (this program with `--serve-stamps=N,K`): N generated
// recordings (the store benchmark's generator, one every 15 minutes), the last K of them moved
// into the final hour (a burst of edits), each row's JSON text and its stamp made once. It times
// its own handlers; the client's time is the wall time minus that. The library is brought in by a
// first pull before anything is measured.
//
// Run by hand: build/release/bench/LibrarySyncReconcileBench (a few minutes).
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <malloc.h>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "BareCurl.h"
#include "FailingRuns.h"
#include "GeneratedLibrary.h"
#include "LibrarySync/LibrarySyncClient.h"
#include "LibrarySync/LibrarySyncReconcile.h"
#include "LibrarySync/LibrarySyncRows.h"
#include "LibrarySync/LibrarySyncStoreAdapter.h"
#include "LibrarySync/SyncCursors.h"
#include "ResidentMemory.h"
#include "ServedBackend.h"
#include "Store/SQLiteStore.h"
#include "Support/CurlHttpTransport.h"
#include "TestSupport/ScratchFolder.h"
#include <Support/LocalHttpServer.h>

extern char** environ;

namespace {

using namespace LibrarySync;
using Support::Date;
using Request = TestPeers::LocalHttpServer::Request;
using Reply = TestPeers::LocalHttpServer::Reply;

constexpr std::string_view serveFlag = "--serve-stamps=";
const char* const otherTables[] = { "library_chat_conversations", "library_chat_messages", "library_folders",
    "library_dictionary", "library_meta" };

// ---- The backend, run as `LibrarySyncReconcileBench --serve-stamps=N,K` ---------------------

// One user's library_recordings in (updated_at, id) order; the other tables are empty. A GET
// answers `updated_at=gt.T`, the keyset `or=(…)`, `select=…` (the stamps), `id=in.(…)` and
// `limit`. stdin takes "handled" (nanoseconds in handlers so far) and "requests" (pages of stamps,
// fetches by id, other GETs); its end stops the server.
int serveStamps(int count, int burst)
{
    struct Row {
        Date updatedAt;
        std::string id;
        std::string text;
        std::string stamp;
    };
    std::vector<Row> rows;
    rows.reserve(count);
    Bench::WordSource words(42);
    for (int index = 0; index < count; ++index) {
        const auto recording = Bench::makeRecording(words, index, fmt::format("lib-{:06}", index));
        rows.push_back({ recording.updatedAt, recording.id, {}, {} });
        LibraryRecordingDTO dto { recording.id, AppCore::toString(recording.kind), recording.title,
            recording.transcript, recording.rawTranscript, recording.summary, recording.notes, recording.liveNotes,
            Store::SQLiteStore::encodeHighlights(recording.highlights), recording.lensID, recording.folderID,
            recording.mood ? std::optional(AppCore::toString(*recording.mood)) : std::nullopt, recording.appTarget,
            recording.modeUsed, recording.durationSeconds, recording.createdAt, recording.updatedAt, false };
        rows.back().text = toJson(dto).dump();
    }
    std::sort(rows.begin(), rows.end(),
        [](const Row& a, const Row& b) { return std::tie(a.updatedAt, a.id) < std::tie(b.updatedAt, b.id); });
    if (burst > 0 && !rows.empty()) {
        const Date last = rows.back().updatedAt;
        const std::size_t first = rows.size() - std::min<std::size_t>(burst, rows.size());
        for (std::size_t i = first; i < rows.size(); ++i) {
            rows[i].updatedAt
                = last.addingSeconds(-3600.0 + 3600.0 * double(i - first + 1) / double(rows.size() - first));
            auto json = nlohmann::json::parse(rows[i].text);
            json["updated_at"] = writeTimestamp(rows[i].updatedAt);
            rows[i].text = json.dump();
        }
        std::sort(rows.begin(), rows.end(),
            [](const Row& a, const Row& b) { return std::tie(a.updatedAt, a.id) < std::tie(b.updatedAt, b.id); });
    }
    std::unordered_map<std::string, std::size_t> byID;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].stamp = nlohmann::json {
            { "id", rows[i].id }, { "updated_at", writeTimestamp(rows[i].updatedAt) }, { "deleted", false }
        }.dump();
        byID.emplace(rows[i].id, i);
    }

    std::mutex mutex;
    std::chrono::nanoseconds handled { 0 };
    std::size_t pages = 0, fetches = 0, others = 0;
    auto json = [](std::string body) {
        Reply reply { .status = 200, .body = std::move(body) };
        reply.headers.set("Content-Type", "application/json");
        return reply;
    };
    TestPeers::LocalHttpServer server;
    server.on("GET", "/rest/v1/library_recordings", [&](const Request& request) {
        const auto began = std::chrono::steady_clock::now();
        const auto url = Support::Url::parse("http://127.0.0.1" + request.target);
        Date after = Date::earliest();
        std::string afterID;
        std::size_t limit = rows.size();
        bool stamps = false;
        std::optional<std::string> idList;
        for (const auto& item : url->queryItems()) {
            const auto value = item.value.value_or("");
            if (item.name == "updated_at" && value.rfind("gt.", 0) == 0) {
                after = parseTimestamp(value.substr(3)).value();
                afterID = std::string(1, '\x7f'); // every id of that instant is passed
            } else if (item.name == "or") {
                const std::string_view head = "(updated_at.gt.";
                after = parseTimestamp(value.substr(head.size(), value.find(',') - head.size())).value();
                const auto quote = value.find("id.gt.\"") + 7;
                afterID = value.substr(quote, value.find('"', quote) - quote); // ids here need no unquoting
            } else if (item.name == "limit") {
                limit = std::stoul(value);
            } else if (item.name == "select") {
                stamps = true;
            } else if (item.name == "id") {
                idList = value;
            }
        }
        std::string body = "[";
        if (idList) {
            // in.("a","b"): the ids here need no unquoting.
            std::size_t at = 0;
            while ((at = idList->find('"', at)) != std::string::npos) {
                const auto end = idList->find('"', at + 1);
                if (const auto found = byID.find(idList->substr(at + 1, end - at - 1)); found != byID.end()) {
                    if (body.size() > 1)
                        body += ',';
                    body += rows[found->second].text;
                }
                at = end + 1;
            }
        } else {
            auto from = std::upper_bound(rows.begin(), rows.end(), std::tie(after, afterID),
                [](const auto& key, const Row& row) { return key < std::tie(row.updatedAt, row.id); });
            for (std::size_t n = 0; from != rows.end() && n < limit; ++from, ++n) {
                if (n > 0)
                    body += ',';
                body += stamps ? from->stamp : from->text;
            }
        }
        body += ']';
        std::lock_guard lock(mutex);
        (idList ? fetches : stamps ? pages : others) += 1;
        handled += std::chrono::steady_clock::now() - began;
        return json(std::move(body));
    });
    for (const char* table : otherTables)
        server.on("GET", std::string("/rest/v1/") + table, [&](const Request&) {
            const auto began = std::chrono::steady_clock::now();
            std::lock_guard lock(mutex);
            ++others;
            handled += std::chrono::steady_clock::now() - began;
            return json("[]");
        });
    server.start();
    std::cout << server.port() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::lock_guard lock(mutex);
        if (line == "handled")
            std::cout << handled.count() << std::endl;
        else if (line == "requests")
            std::cout << pages << ' ' << fetches << ' ' << others << std::endl;
    }
    server.stop();
    return 0;
}

// ---- This process's side -------------------------------------------------------------------

// Pages of stamps, fetches by id and other GETs so far.
std::array<std::size_t, 3> requests(Bench::ServedBackend& backend)
{
    std::array<std::size_t, 3> counts {};
    std::sscanf(backend.ask("requests").c_str(), "%zu %zu %zu", &counts[0], &counts[1], &counts[2]);
    return counts;
}

Support::Url restURL(Bench::ServedBackend& backend)
{
    return *Support::Url::parse(fmt::format("http://127.0.0.1:{}/rest/v1", backend.port()));
}

std::unique_ptr<LibrarySyncClient> clientOf(Bench::ServedBackend& backend, Support::CurlHttpTransport& curl,
    std::shared_ptr<Store::SQLiteStore> store, double lookBack)
{
    return std::make_unique<LibrarySyncClient>(LibrarySyncClient::Dependencies {
        .restBaseURL = restURL(backend),
        .apikey = "bench-key",
        .tokenProvider =
            [] {
                return std::optional(SessionToken { "bench-token", "bench-user" });
            },
        .localStore = std::make_shared<LibrarySyncStoreAdapter>(store),
        .persistCursors = [store](const std::string& text) { store->setSetting(text, LibrarySyncClient::cursorsKey); },
        .loadCursors = [store] { return store->setting(LibrarySyncClient::cursorsKey); },
        .transport = curl.transport(),
        .log = [](const std::string&) {},
        .clock = {},
        .pullLookBackSeconds = lookBack,
    });
}

// A library brought in by a first pull, in a scratch folder.
struct PulledLibrary {
    PulledLibrary(Bench::ServedBackend& backend, Support::CurlHttpTransport& curl, int count)
        : folder("reconcile-bench")
        , store(std::make_shared<Store::SQLiteStore>((folder / "library.sqlite").string()))
    {
        clientOf(backend, curl, store, 0)->pullAll().wait();
        if (store->allRecordings().size() != static_cast<std::size_t>(count))
            throw std::logic_error("the first pull did not bring every row");
    }
    TestSupport::ScratchFolder folder;
    std::shared_ptr<Store::SQLiteStore> store;
};

struct Figures {
    std::vector<double> clientSeconds;
    std::vector<double> peakAddedMB;
    std::array<std::size_t, 3> requests {};
};
std::map<std::string, Figures> figures;

template <class Work> void measure(const std::string& name, Bench::ServedBackend& backend, Work&& work)
{
    const auto handledBefore = backend.handled();
    const auto requestsBefore = requests(backend);
    const double base = resetPeakMB();
    const auto began = std::chrono::steady_clock::now();
    work();
    const auto wall = std::chrono::steady_clock::now() - began;
    const double peak = statusMB("VmHWM:") - base;
    auto& run = figures[name];
    run.clientSeconds.push_back(std::chrono::duration<double>(wall - (backend.handled() - handledBefore)).count());
    run.peakAddedMB.push_back(peak);
    const auto requestsAfter = requests(backend);
    for (std::size_t i = 0; i < 3; ++i)
        run.requests[i] = requestsAfter[i] - requestsBefore[i];
}

constexpr int runs = 3;

// ---- The floors, bare: libcurl, nlohmann::json and SQLite's C API ---------------------------

// Days from 1970-01-01 to a day of the proleptic Gregorian calendar.
constexpr std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day)
{
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

// Microseconds since 1970 of a backend timestamp: "YYYY-MM-DDTHH:MM:SS", an optional fraction
// (rounded to the microsecond), then "Z" or a signed "HH:MM". Throws on any other text.
std::int64_t timestampMicros(std::string_view text)
{
    const auto fail
        = [&]() -> int { throw std::runtime_error("the floor read a bad timestamp: " + std::string(text)); };
    const auto digits = [&](std::size_t at, std::size_t count) {
        int value = 0;
        for (std::size_t i = at; i < at + count; ++i)
            value = i < text.size() && text[i] >= '0' && text[i] <= '9' ? value * 10 + (text[i] - '0') : fail();
        return value;
    };
    const auto is = [&](std::size_t at, char c) { return at < text.size() && text[at] == c; };
    if (!is(4, '-') || !is(7, '-') || !is(10, 'T') || !is(13, ':') || !is(16, ':'))
        fail();
    std::int64_t seconds = daysFromCivil(digits(0, 4), digits(5, 2), digits(8, 2)) * 86400 + digits(11, 2) * 3600
        + digits(14, 2) * 60 + digits(17, 2);
    std::size_t at = 19;
    std::int64_t fraction = 0;
    if (is(at, '.')) {
        int read = 0;
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++read)
            if (read < 6)
                fraction = fraction * 10 + (text[at] - '0');
            else if (read == 6 && text[at] >= '5')
                fraction += 1; // to the nearest microsecond
        if (read == 0)
            fail();
        for (; read < 6; ++read)
            fraction *= 10;
    }
    if (is(at, 'Z')) {
        at += 1;
    } else if (is(at, '+') || is(at, '-')) {
        const int sign = text[at] == '-' ? -1 : 1;
        if (!is(at + 3, ':'))
            fail();
        seconds -= sign * (digits(at + 1, 2) * 3600 + digits(at + 4, 2) * 60);
        at += 6;
    } else {
        fail();
    }
    if (at != text.size())
        fail();
    return seconds * 1'000'000 + fraction;
}

// The backend's own form of a time: UTC with microseconds and "Z".
std::string timestampText(std::int64_t micros)
{
    const std::int64_t seconds = micros >= 0 ? micros / 1'000'000 : -((-micros + 999'999) / 1'000'000);
    const time_t whole = static_cast<time_t>(seconds);
    tm parts {};
    gmtime_r(&whole, &parts);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z", parts.tm_year + 1900, parts.tm_mon + 1,
        parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, micros - seconds * 1'000'000);
}

// The filter of the page after the row at (`micros`, `id`): a later time, or the same time and a
// greater id; the id double-quoted with a backslash before `"` and `\`.
std::string afterRowFilter(std::int64_t micros, std::string_view id)
{
    const auto time = timestampText(micros);
    std::string quoted = "\"";
    for (const char c : id) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return "(updated_at.gt." + time + ",and(updated_at.eq." + time + ",id.gt." + quoted + "))";
}

// Microseconds as the seconds of a REAL column.
double secondsOf(std::int64_t micros)
{
    return static_cast<double>(micros) / 1e6;
}

// A client of the backend's REST tables on one kept-alive connection, with the key and token in
// every request.
struct BareRest {
    explicit BareRest(Bench::ServedBackend& backend)
        : base(fmt::format("http://127.0.0.1:{}/rest/v1/", backend.port()))
        , curl({ "apikey: bench-key", "Authorization: Bearer bench-token", "Accept: application/json" })
    {
    }
    // The rows of `table` that `query` (encoded already) asks for.
    nlohmann::json page(std::string_view table, const std::string& query)
    {
        if (curl.get(base + std::string(table) + '?' + query) != 200)
            throw std::runtime_error("the floor's page failed");
        return nlohmann::json::parse(curl.body());
    }
    const std::string base;
    Bench::BareCurl curl;
};

// The least work that gives a pull's answer when nothing is new, from an hour before the cursor
// the client holds (read before the clock starts, as the client reads its cursors when made): the
// same pages of whole rows on one kept-alive libcurl handle, parsed, and each row's time compared
// with its local change time, looked up by id in one prepared statement; then one request for each
// of the other tables from the same time. How many rows it would bring.
std::size_t floorPullTheSamePages(BareRest& rest, sqlite3* db, std::int64_t fromMicros)
{
    sqlite3_stmt* changedAt = nullptr;
    sqlite3_prepare_v2(db, "SELECT changed_at FROM recordings WHERE id = ?;", -1, &changedAt, nullptr);
    const std::string tail = "&order=updated_at.asc,id.asc&limit=" + std::to_string(LibrarySyncClient::pullPageSize);
    const std::string from = "updated_at=gt." + Bench::queryEncoded(timestampText(fromMicros));
    std::size_t wanted = 0;
    std::string query = from + tail;
    while (true) {
        const auto rows = rest.page("library_recordings", query);
        for (const auto& row : rows) {
            const auto time = timestampMicros(row["updated_at"].get_ref<const std::string&>());
            const auto& id = row["id"].get_ref<const std::string&>();
            sqlite3_bind_text(changedAt, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
            const bool held
                = sqlite3_step(changedAt) == SQLITE_ROW && sqlite3_column_double(changedAt, 0) >= secondsOf(time);
            sqlite3_reset(changedAt);
            if (!held)
                ++wanted;
        }
        if (rows.size() < LibrarySyncClient::pullPageSize)
            break;
        const auto& last = rows.back();
        query = "or="
            + Bench::queryEncoded(afterRowFilter(timestampMicros(last["updated_at"].get_ref<const std::string&>()),
                last["id"].get_ref<const std::string&>()))
            + tail;
    }
    sqlite3_finalize(changedAt);
    const std::string others = from + "&order=updated_at.asc&limit=" + std::to_string(LibrarySyncClient::pullPageSize);
    for (const char* table : otherTables)
        wanted += rest.page(table, others).size();
    return wanted;
}

// An hour before the recordings' pull cursor the library holds.
Date lookBackStart(Store::SQLiteStore& store)
{
    const auto cursors = SyncCursors::decode(store.setting(LibrarySyncClient::cursorsKey).value_or(""));
    if (!cursors || !cursors->pull.contains("recordings"))
        throw std::logic_error("the first pull left no cursor");
    return cursors->pull.at("recordings").time.addingSeconds(-LibrarySyncClient::pullLookBackSeconds);
}

// A pull with nothing new, with and without the look-back, turn about on one library.
void PullWithNothingNew(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const int burst = static_cast<int>(state.range(1));
    Bench::ServedBackend backend(fmt::format("{}{},{}", serveFlag, count, burst));
    auto curl = Support::CurlHttpTransport::create();
    PulledLibrary library(backend, *curl, count);
    const std::string key = fmt::format("pull, {} rows, {} in the last hour", count, burst);
    BareRest rest(backend);
    const auto floor = [&](bool timed) {
        // The library is open already, as the client's store is.
        const auto from = lookBackStart(*library.store).microsecondsSince1970();
        sqlite3* db = nullptr;
        if (sqlite3_open_v2((library.folder / "library.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr)
            != SQLITE_OK)
            throw std::runtime_error("cannot open the library");
        std::size_t wanted = 1;
        const auto work = [&] { wanted = floorPullTheSamePages(rest, db, from); };
        if (timed)
            measure(key + ", floor", backend, work);
        else
            work();
        sqlite3_close(db);
        if (wanted != 0)
            throw std::logic_error("the pull's floor found rows to bring");
    };
    // Once before anything is timed: its answer checked, and its connection opened, as the
    // client's transport holds one from the first pull.
    floor(false);
    for (auto _ : state) {
        for (int run = 0; run < runs; ++run) {
            for (const double lookBack : { 0.0, LibrarySyncClient::pullLookBackSeconds }) {
                auto client = clientOf(backend, *curl, library.store, lookBack);
                measure(key + (lookBack > 0 ? ", looking back an hour" : ", from the cursor"), backend,
                    [&] { client->pullAll().wait(); });
            }
            floor(true);
        }
    }
    if (figures[key + ", floor"].requests != figures[key + ", looking back an hour"].requests)
        throw std::logic_error("the pull's floor did not send the requests the pull sends");
    if (library.store->allRecordings().size() != static_cast<std::size_t>(count))
        throw std::logic_error("a pull with nothing new changed the library");
}

// The least work that gives the same answer: the local change times of the whole table read in one
// scan, then the same pages of stamps on one kept-alive libcurl handle, parsed, and each compared
// with its local time, with the first (and only) page of stamps of each other table. How many rows
// it would fetch.
std::size_t floorCompareTheSamePages(BareRest& rest, const std::filesystem::path& path)
{
    std::unordered_map<std::string, double> local;
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the library");
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT id, changed_at FROM recordings;", -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW)
            local.emplace(
                reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), sqlite3_column_double(statement, 1));
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }
    const std::string head = "select=id,updated_at,deleted";
    const std::string tail
        = "&order=updated_at.asc,id.asc&limit=" + std::to_string(LibrarySyncClient::reconcilePageSize);
    // The other tables, empty here, in the client's order around the recordings: one page of
    // stamps each. A row there would need comparing, so it counts as wanted.
    const auto others = [&](std::initializer_list<std::pair<const char*, const char*>> tables) {
        std::size_t rows = 0;
        for (const auto& [table, columns] : tables)
            rows += rest.page(table, std::string("select=") + columns + tail).size();
        return rows;
    };
    std::size_t wanted = others({ { "library_folders", "id,updated_at,deleted,scope" },
        { "library_chat_conversations", "id,updated_at,deleted" },
        { "library_chat_messages", "id,updated_at,deleted" } });
    std::string query = head + tail;
    while (true) {
        const auto page = rest.page("library_recordings", query);
        for (const auto& stamp : page) {
            const auto time = timestampMicros(stamp["updated_at"].get_ref<const std::string&>());
            const auto found = local.find(stamp["id"].get_ref<const std::string&>());
            if (found == local.end() || found->second < secondsOf(time))
                ++wanted;
        }
        if (page.size() < LibrarySyncClient::reconcilePageSize)
            return wanted + others({ { "library_dictionary", "id,updated_at,deleted" } });
        const auto& last = page.back();
        query = head + "&or="
            + Bench::queryEncoded(afterRowFilter(timestampMicros(last["updated_at"].get_ref<const std::string&>()),
                last["id"].get_ref<const std::string&>()))
            + tail;
    }
}

// A reconciliation that finds nothing to fetch, beside its floor, turn about on one library.
void ReconcileWithNothingToFetch(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Bench::ServedBackend backend(fmt::format("{}{},{}", serveFlag, count, 0));
    auto curl = Support::CurlHttpTransport::create();
    PulledLibrary library(backend, *curl, count);
    const std::string key = fmt::format("reconcile {} rows", count);
    BareRest rest(backend);
    const auto floor = [&] {
        if (floorCompareTheSamePages(rest, library.folder / "library.sqlite") != 0)
            throw std::logic_error("the floor found rows to fetch");
    };
    // Once before anything is timed: its answer checked, and its connection opened, as the
    // client's transport holds one from the first pull.
    floor();
    for (auto _ : state) {
        for (int run = 0; run < runs; ++run) {
            auto client = clientOf(backend, *curl, library.store, LibrarySyncClient::pullLookBackSeconds);
            measure(key, backend, [&] { client->reconcile().wait(); });
            if (figures[key].requests[1] != 0)
                throw std::logic_error("a reconciliation of a library in step fetched rows");
            measure(key + ", floor", backend, floor);
        }
    }
    if (figures[key + ", floor"].requests != figures[key].requests)
        throw std::logic_error("the reconciliation's floor did not send the requests the reconciliation sends");
}

std::string spread(std::vector<double> values, int digits)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? "-"
                          : fmt::format("{:.{}f} / {:.{}f} / {:.{}f}", values.front(), digits,
                              values[values.size() / 2], digits, values.back(), digits);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void printSummary()
{
    std::printf("\nSummary (min / median / max of %d runs; client time is wall minus the backend's handlers)\n", runs);
    for (const auto& [name, run] : figures)
        std::printf("%s: client %s ms; peak added %s MB; requests: %zu pages of stamps, %zu fetches by id, %zu "
                    "other GETs\n",
            name.c_str(),
            spread(
                [&] {
                    auto ms = run.clientSeconds;
                    for (auto& value : ms)
                        value *= 1000;
                    return ms;
                }(),
                2)
                .c_str(),
            spread(run.peakAddedMB, 2).c_str(), run.requests[0], run.requests[1], run.requests[2]);
    for (const auto& [name, run] : figures) {
        const auto floorName = name.ends_with(", looking back an hour")
            ? name.substr(0, name.size() - std::string_view(", looking back an hour").size()) + ", floor"
            : name.starts_with("reconcile") && !name.ends_with(", floor") ? name + ", floor"
                                                                          : std::string();
        const auto floor = figures.find(floorName);
        if (!floorName.empty() && floor != figures.end())
            std::printf("%s against its floor: %.2fx (medians %.2f ms / %.2f ms)\n", name.c_str(),
                median(run.clientSeconds) / median(floor->second.clientSeconds), median(run.clientSeconds) * 1000,
                median(floor->second.clientSeconds) * 1000);
    }
}

BENCHMARK(PullWithNothingNew)
    ->Args({ 100000, 0 })
    ->Args({ 100000, 10000 })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(ReconcileWithNothingToFetch)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string_view(argv[1]).starts_with(serveFlag)) {
        const std::string spec(std::string_view(argv[1]).substr(serveFlag.size()));
        const auto comma = spec.find(',');
        return serveStamps(std::stoi(spec.substr(0, comma)), std::stoi(spec.substr(comma + 1)));
    }
    benchmark::Initialize(&argc, argv);
    Bench::FailureNotingReporter reporter;
    const auto ran = benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary();
    benchmark::Shutdown();
    return Bench::exitStatus(ran, reporter.failed());
}
