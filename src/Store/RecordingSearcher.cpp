#include "Store/RecordingSearcher.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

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

} // namespace

std::optional<std::string> RecordingSearcher::ftsExpression(const std::string& text)
{
    // Binding cuts a text at its first NUL; cutting here first keeps every closing quote.
    std::string expression;
    for (std::string piece : splitAtWhiteSpace(textUpToNul(text))) {
        std::erase(piece, '"');
        if (piece.empty())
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
        // The newest matches are chosen first, on their dates alone; the snippets, which read
        // each document's text again, are made only for those.
        std::string sql = "SELECT r.id, r.kind, r.created_at, r.title,\n"
                          "snippet(recordings_fts, -1, '', '', '…', 12)\n"
                          "FROM recordings_fts f JOIN recordings r ON r.rowid = f.rowid\n"
                          "WHERE recordings_fts MATCH ?1 AND f.rowid IN (\n"
                          "SELECT m.rowid FROM recordings_fts m JOIN recordings n ON n.rowid = m.rowid\n"
                          "WHERE m.recordings_fts MATCH ?1";
        if (earliest)
            sql += " AND n.created_at >= ?2";
        if (latest)
            sql += " AND n.created_at <= ?3";
        sql += " ORDER BY n.created_at DESC LIMIT ?4)\nORDER BY r.created_at DESC LIMIT ?4;";

        SQLiteStatement statement(database.connection(), sql);
        statement.bindText(1, *expression);
        if (earliest)
            statement.bindDate(2, *earliest);
        if (latest)
            statement.bindDate(3, *latest);
        statement.bindInt64(4, limit);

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
