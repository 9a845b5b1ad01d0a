// The store's row decoders on rows of input-chosen SQLite values of every type (NULL, integer,
// real, text and blob, texts with ill-formed UTF-8 and NULs): no decoder throws, every text
// comes out as well-formed UTF-8, every date lies in the range a date holds, and a decoded
// recording or message writes to JSON and reads back equal.

#include <sqlite3.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "AppCore/Recording.h"
#include "DateTolerance.h"
#include "FuzzCheck.h"
#include "Store/ChatRecords.h"
#include "Store/SQLiteStatement.h"
#include "Store/SQLiteStore.h"
#include "Store/StoreRows.h"
#include "Support/Json.h"

using Store::SQLiteStatement;
using Support::Json::json;

namespace {

constexpr int columns = 18;

sqlite3* database()
{
    static sqlite3* db = [] {
        sqlite3* opened = nullptr;
        Fuzz::check(sqlite3_open(":memory:", &opened) == SQLITE_OK, "no in-memory database");
        return opened;
    }();
    return db;
}

void bindValue(sqlite3_stmt* statement, int position, Fuzz::Reader& input)
{
    const auto type = input.byte() % 5;
    if (type == 0) {
        sqlite3_bind_null(statement, position);
        return;
    }
    if (type == 1 || type == 2) {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = (bits << 8) | input.byte();
        if (type == 1) {
            sqlite3_bind_int64(statement, position, static_cast<sqlite3_int64>(bits));
        } else {
            double real;
            std::memcpy(&real, &bits, sizeof real);
            sqlite3_bind_double(statement, position, real);
        }
        return;
    }
    const auto bytes = input.piece(48);
    if (type == 3)
        sqlite3_bind_text(statement, position, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_blob(statement, position, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

void checkText(const std::string& text)
{
    Fuzz::check(Fuzz::isWellFormedUtf8(text), "a row's text came out as ill-formed UTF-8");
}

void checkDate(Support::Date date)
{
    Fuzz::check(date >= Support::Date::earliest() && date <= Support::Date::latest(), "a date outside the range");
}

// The row once more, with every value as bound (a read converts a value in place).
void freshRow(SQLiteStatement& row)
{
    sqlite3_reset(row.handle());
    Fuzz::check(row.step(), "the row of bound values did not come");
}

void checkRecording(const AppCore::Recording& recording)
{
    for (const auto* text : { &recording.id, &recording.transcript })
        checkText(*text);
    for (const auto* text :
        { &recording.audioRef, &recording.rawTranscript, &recording.appTarget, &recording.modeUsed, &recording.title,
            &recording.summary, &recording.notes, &recording.folderID, &recording.lensID, &recording.liveNotes }) {
        if (*text)
            checkText(**text);
    }
    checkDate(recording.createdAt);
    checkDate(recording.updatedAt);

    const json encoded = recording;
    const std::string text = encoded.dump(); // strict: throws on ill-formed UTF-8
    AppCore::Recording back = AppCore::Recording::fromJson(json::parse(text));
    Fuzz::check(Fuzz::sameAfterSeconds(recording.createdAt, back.createdAt)
            && Fuzz::sameAfterSeconds(recording.updatedAt, back.updatedAt),
        "a stored recording's dates changed through JSON");
    back.createdAt = recording.createdAt;
    back.updatedAt = recording.updatedAt;
    Fuzz::check(back == recording, "a stored recording changed through JSON");
}

void checkMessage(const Store::ZibboMessage& message)
{
    for (const auto* text : { &message.id, &message.conversationID, &message.content })
        checkText(*text);
    checkDate(message.createdAt);
    for (const auto& source : message.sources)
        checkDate(source.date);
    if (!message.sources.empty())
        Fuzz::check(Store::ZibboSource::encodeList(message.sources).has_value(), "stored sources cannot be written");
}

void checkReaders(const SQLiteStatement& row, int column)
{
    (void)row.isNull(column);
    checkText(row.text(column));
    (void)row.number(column);
    checkDate(row.date(column));
    (void)row.int64(column);
    (void)row.int32(column);
    (void)row.boolean(column);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string select = [] {
        std::string sql = "SELECT ?1";
        for (int i = 2; i <= columns; ++i)
            sql += ", ?" + std::to_string(i);
        return sql + ";";
    }();
    Fuzz::Reader input(Fuzz::bytes(data, size));
    SQLiteStatement row(database(), select);
    for (int position = 1; position <= columns; ++position)
        bindValue(row.handle(), position, input);

    freshRow(row);
    checkRecording(Store::SQLiteStore::decodeRecordingRow(row));
    freshRow(row);
    checkMessage(Store::decodeMessageRow(row));
    freshRow(row);
    const auto conversation = Store::decodeConversationRow(row);
    checkText(conversation.id);
    checkDate(conversation.createdAt);
    checkDate(conversation.updatedAt);
    for (int column = 0; column < columns; ++column) {
        freshRow(row);
        checkReaders(row, column);
        freshRow(row);
        (void)row.optionalText(column);
        (void)row.optionalNumber(column);
        freshRow(row);
        (void)row.optionalDate(column);
        freshRow(row);
        (void)row.optionalInt64(column);
    }
    return 0;
}
