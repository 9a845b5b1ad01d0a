#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "AppCore/TurnRules.h"
#include "Store/SQLiteStore.h"

namespace Store {

using AppCore::Recording;

std::vector<RecordingTally> SQLiteStore::recordingTallies(Recording::Kind kind,
    const std::optional<Support::Date>& from, const std::optional<Support::Date>& until, TallyOrder order)
{
    return serial([&] {
        // Along the index on (kind, created_at, id), either way; the transcript is read only
        // of a row whose count is not stored yet. Only constants go into the text.
        std::string sql = "SELECT id, created_at, duration_seconds, word_count, "
                          "CASE WHEN word_count IS NULL THEN transcript END FROM recordings WHERE kind = ?1";
        if (from)
            sql += " AND created_at >= ?2";
        if (until)
            sql += " AND created_at < ?3";
        sql += order == TallyOrder::oldestFirst ? " ORDER BY created_at ASC, id ASC;"
                                                : " ORDER BY created_at DESC, id DESC;";
        SQLiteStatement statement(connection(), statements(), sql);
        statement.bindText(1, AppCore::toString(kind));
        if (from)
            statement.bindDate(2, *from);
        if (until)
            statement.bindDate(3, *until);
        std::vector<RecordingTally> tallies;
        while (statement.step()) {
            const double duration = statement.number(2);
            const auto stored = statement.optionalInt64(3);
            tallies.push_back(RecordingTally {
                .id = statement.text(0),
                .kind = kind,
                .createdAt = statement.date(1),
                .durationSeconds = std::isfinite(duration) ? duration : 0.0,
                .wordCount = stored ? *stored : AppCore::TurnRules::wordCount(statement.text(4)),
            });
        }
        return tallies;
    });
}

std::vector<std::int64_t> SQLiteStore::recordingWordBuckets(
    Recording::Kind kind, const std::vector<Support::Date>& bounds)
{
    auto sums = emptyWordBuckets(bounds);
    if (sums.empty())
        return sums;
    return serial([&] {
        // The same index range as the tallies, summed while it is read: no id, no row kept.
        SQLiteStatement statement(connection(), statements(),
            "SELECT created_at, word_count, CASE WHEN word_count IS NULL THEN transcript END FROM recordings "
            "WHERE kind = ?1 AND created_at >= ?2 AND created_at < ?3;");
        statement.bindText(1, AppCore::toString(kind));
        statement.bindDate(2, bounds.front());
        statement.bindDate(3, bounds.back());
        while (statement.step()) {
            const auto stored = statement.optionalInt64(1);
            addToWordBucket(
                sums, bounds, statement.date(0), stored ? *stored : AppCore::TurnRules::wordCount(statement.text(2)));
        }
        return sums;
    });
}

std::int64_t SQLiteStore::countMissingWords(std::int64_t batch)
{
    return serial([&] {
        std::vector<std::pair<std::string, std::int64_t>> counted;
        {
            SQLiteStatement statement(connection(), statements(),
                "SELECT id, transcript FROM recordings WHERE word_count IS NULL LIMIT ?1;");
            statement.bindInt64(1, batch);
            while (statement.step())
                counted.emplace_back(statement.text(0), AppCore::TurnRules::wordCount(statement.text(1)));
        }
        if (counted.empty())
            return std::int64_t { 0 };
        transaction([&] {
            for (const auto& [id, words] : counted) {
                SQLiteStatement statement(
                    connection(), statements(), "UPDATE recordings SET word_count = ?1 WHERE id = ?2;");
                statement.bindInt64(1, words);
                statement.bindText(2, id);
                statement.run();
            }
        });
        return static_cast<std::int64_t>(counted.size());
    });
}

} // namespace Store
