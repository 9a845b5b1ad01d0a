#include "Store/RecordingSearcher.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "Store/SQLiteStore.h"

namespace Store {

namespace {

// Pieces of `text` between runs of Unicode white space, empty pieces dropped.
std::vector<std::string> splitAtWhiteSpace(const std::string& text)
{
    std::vector<std::string> pieces;
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::string piece;
    std::int32_t offset = 0;
    while (offset < length) {
        const std::int32_t start = offset;
        UChar32 c;
        U8_NEXT(data, offset, length, c);
        if (c >= 0 && u_isUWhiteSpace(c)) {
            if (!piece.empty())
                pieces.push_back(std::move(piece));
            piece.clear();
        } else {
            piece.append(text, static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start));
        }
    }
    if (!piece.empty())
        pieces.push_back(std::move(piece));
    return pieces;
}

// Up to this many matches are looked up one by one; more are met along the creation-time index.
constexpr std::int64_t fewMatchesLimit = 256;

// Whether the expression matches at most `limit` recordings; reads no more than one rowid past it.
bool matchesAtMost(sqlite3* db, StatementCache& cache, const std::string& expression, std::int64_t limit)
{
    SQLiteStatement statement(db, cache,
        "SELECT count(*) FROM (SELECT rowid FROM recordings_fts WHERE recordings_fts MATCH ? "
        "LIMIT ?);");
    statement.bindText(1, expression);
    statement.bindInt64(2, limit + 1);
    std::int64_t count = 0;
    while (statement.step())
        count = statement.int64(0);
    return count <= limit;
}

// What decides whether two pieces search for the same words. An ASCII piece is read as the
// tokenizer reads it, lower-cased runs of letters and digits, so "Budget," and "budget" are one
// piece; any other piece is only the same as itself. A repeated piece changes nothing a search
// finds, but the snippet weighs every match of every piece against every other, so twenty
// copies of one word in a long transcript cost four hundred times as much.
std::string sameWordsKey(const std::string& piece)
{
    if (!std::all_of(piece.begin(), piece.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return "\x01" + piece;
    std::string key;
    bool inWord = false;
    for (char c : piece) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            if (!inWord && !key.empty())
                key += ' ';
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            inWord = true;
        } else {
            inWord = false;
        }
    }
    return key;
}

} // namespace

std::optional<std::string> RecordingSearcher::ftsExpression(const std::string& text)
{
    // Binding cuts a text at its first NUL; cutting here first keeps every closing quote.
    std::string expression;
    std::set<std::string> written;
    for (std::string piece : splitAtWhiteSpace(textUpToNul(text))) {
        std::erase(piece, '"');
        if (piece.empty() || !written.insert(sameWordsKey(piece)).second)
            continue;
        if (!expression.empty())
            expression += " OR ";
        expression += '"' + piece + '"';
    }
    if (expression.empty())
        return std::nullopt;
    return expression;
}

std::vector<SearchHit> RecordingSearcher::search(const std::string& query, const std::optional<Support::Date>& earliest,
    const std::optional<Support::Date>& latest, std::int64_t limit)
{
    const auto expression = ftsExpression(query);
    if (!expression)
        return {};
    SQLiteStore& database = *store;
    return database.serial([&] {
        // The newest matches are found first, by creation time alone; only those few get a
        // snippet, in a second pass that FTS5 serves by rowid (one pass would make a snippet for
        // every match before sorting them). How the newest matches are found depends on how
        // many there are: a few are looked up one by one; many are met by walking the
        // creation-time index from the newest end, which stops at the limit. Both order equal
        // times by descending id, as the library does, so either gives the same page.
        const bool fewMatches
            = matchesAtMost(database.connection(), database.statements(), *expression, fewMatchesLimit);
        std::string bounds;
        int position = 2;
        if (earliest)
            bounds += " AND r.created_at >= ?" + std::to_string(position++);
        if (latest)
            bounds += " AND r.created_at <= ?" + std::to_string(position++);
        std::string sql = "WITH hits(hit, created_at, id) AS (\nSELECT r.rowid, r.created_at, r.id\n";
        if (fewMatches)
            sql += "FROM recordings_fts f JOIN recordings r ON r.rowid = f.rowid\n"
                   "WHERE recordings_fts MATCH ?1";
        else
            sql += "FROM recordings r\n"
                   "WHERE +r.rowid IN (SELECT rowid FROM recordings_fts WHERE recordings_fts MATCH ?1)";
        sql += bounds + "\nORDER BY r.created_at DESC, r.id DESC LIMIT ?" + std::to_string(position)
            + ")\n"
              "SELECT r.id, r.kind, r.created_at, r.title,\n"
              "snippet(recordings_fts, -1, '', '', '…', 12)\n"
              "FROM hits CROSS JOIN recordings_fts f CROSS JOIN recordings r\n"
              "WHERE f.rowid = hits.hit AND r.rowid = hits.hit AND recordings_fts MATCH ?1\n"
              "ORDER BY hits.created_at DESC, hits.id DESC;";

        SQLiteStatement statement(database.connection(), database.statements(), sql);
        position = 1;
        statement.bindText(position++, *expression);
        if (earliest)
            statement.bindDate(position++, *earliest);
        if (latest)
            statement.bindDate(position++, *latest);
        statement.bindInt64(position, limit);

        std::vector<SearchHit> hits;
        while (statement.step()) {
            hits.push_back(SearchHit {
                statement.text(0),
                AppCore::recordingKindFromString(statement.text(1)).value_or(AppCore::Recording::Kind::dictation),
                statement.date(2),
                statement.optionalText(3),
                statement.text(4),
            });
        }
        return hits;
    });
}

} // namespace Store
