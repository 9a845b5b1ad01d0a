#include "Store/RecordingFilterQuery.h"

#include <algorithm>
#include <type_traits>

#include "Store/SQLiteStatement.h"

namespace Store {

namespace {

    using AppCore::Recording;

    const char* const recordingFilterOrder = " ORDER BY created_at DESC, id DESC";

    // The phrase as one FTS5 string, as `searchRecordings` matches its query: quotes doubled,
    // never operators.
    std::string recordingFilterPhrase(const std::string& phrase)
    {
        std::string match = "\"";
        for (char c : phrase) {
            if (c == '"')
                match += "\"\"";
            else
                match += c;
        }
        match += '"';
        return match;
    }

} // namespace

bool RecordingFilterQuery::narrows(const RecordingPageRequest& request)
{
    return !request.kinds.empty() || request.folderID.has_value() || request.phrase.has_value();
}

RecordingFilterQuery::RecordingFilterQuery(const RecordingPageRequest& request)
    : request_(request)
{
    for (Recording::Kind kind : request.kinds) {
        if (std::find(kinds_.begin(), kinds_.end(), kind) == kinds_.end())
            kinds_.push_back(kind);
    }
    if (request.kind) {
        if (!kinds_.empty() && std::find(kinds_.begin(), kinds_.end(), *request.kind) == kinds_.end())
            nothing_ = true;
        kinds_ = { *request.kind };
    }
    // A folder's index leads with the folder and then the kind: every kind is named, so that
    // each run is in the page order within the index.
    if (request.folderID && kinds_.empty())
        kinds_ = { Recording::Kind::dictation, Recording::Kind::call, Recording::Kind::note };
    if (request.phrase) {
        phrase_ = textUpToNul(*request.phrase);
        if (phrase_->empty())
            nothing_ = true;
    }
}

std::string RecordingFilterQuery::parameter(Value value)
{
    values_.push_back(std::move(value));
    return "?" + std::to_string(values_.size());
}

std::string RecordingFilterQuery::kindParameter(Recording::Kind kind)
{
    return parameter(AppCore::toString(kind));
}

std::string RecordingFilterQuery::sharedConditions(KindTest kindTest)
{
    std::string where;
    if (kindTest == KindTest::inList && !kinds_.empty()) {
        where += " AND kind IN (";
        for (std::size_t index = 0; index < kinds_.size(); ++index)
            where += (index > 0 ? ", " : "") + kindParameter(kinds_[index]);
        where += ")";
    }
    if (request_.folderID)
        where += " AND folder_id = " + parameter(*request_.folderID);
    if (request_.earliest)
        where += " AND created_at >= " + parameter(*request_.earliest);
    // With both a cursor and a latest time only the tighter one bounds the read, so that the
    // index range starts where the page does.
    const bool both = request_.latest && request_.after;
    const bool cursorIsTighter = both && request_.after->createdAt <= *request_.latest;
    if (request_.latest && !cursorIsTighter)
        where += " AND created_at <= " + parameter(*request_.latest);
    if (request_.after && (!both || cursorIsTighter)) {
        const auto time = parameter(request_.after->createdAt);
        where += " AND (created_at, id) < (" + time + ", " + parameter(request_.after->id) + ")";
    }
    // The unary plus keeps the row id from driving the read: the index walk gives the order,
    // the phrase's hits are looked up beside it.
    if (phrase_) {
        const auto hits = phraseInHits_ ? std::string("SELECT hit FROM hits")
                                        : "SELECT rowid FROM recordings_fts WHERE recordings_fts MATCH "
                + parameter(recordingFilterPhrase(*phrase_));
        where += std::string(kindTest == KindTest::oneArmEach ? " AND +rowid IN (" : " AND rowid IN (") + hits + ")";
    }
    return where;
}

std::string RecordingFilterQuery::pageSQL(const std::string& columns)
{
    // The arms share one set of values: the shared conditions are made once, each arm adds its
    // own kind.
    const auto shared = sharedConditions(KindTest::oneArmEach);
    const bool skips = request_.offset > 0;
    const std::string armColumns = skips ? "rowid AS rid, created_at, id" : columns;
    std::string arms;
    if (kinds_.empty()) {
        arms = "SELECT " + armColumns + " FROM recordings AS filtered WHERE 1" + shared;
    } else {
        for (std::size_t index = 0; index < kinds_.size(); ++index) {
            if (index > 0)
                arms += " UNION ALL ";
            arms += "SELECT " + armColumns + " FROM recordings AS filtered WHERE kind = " + kindParameter(kinds_[index]) + shared;
        }
    }
    const auto limit = parameter(request_.limit);
    if (!skips)
        return arms + recordingFilterOrder + " LIMIT " + limit + ";";
    // A page further on skips its offset inside the indexes alone, then reads its own rows by
    // their row ids.
    const auto offset = parameter(request_.offset);
    return "SELECT " + columns + " FROM recordings AS filtered WHERE rowid IN (SELECT rid FROM (" + arms + recordingFilterOrder
        + " LIMIT " + limit + " OFFSET " + offset + "))" + recordingFilterOrder + ";";
}

std::string RecordingFilterQuery::countedPageSQL(const std::string& columns)
{
    // The hits are made once and kept for the statement; every arm and the count read them.
    std::string with;
    if (phrase_) {
        with = "WITH hits(hit) AS MATERIALIZED (SELECT rowid FROM recordings_fts WHERE recordings_fts MATCH "
            + parameter(recordingFilterPhrase(*phrase_)) + ") ";
        phraseInHits_ = true;
    }
    // A scalar subquery that names nothing of the row around it is evaluated once.
    const auto count
        = "(SELECT count(*) FROM recordings AS filtered WHERE 1" + sharedConditions(KindTest::inList) + ")";
    const auto shared = sharedConditions(KindTest::oneArmEach);
    std::string arms;
    if (kinds_.empty()) {
        arms = "SELECT rowid AS rid, created_at, id FROM recordings AS filtered WHERE 1" + shared;
    } else {
        for (std::size_t index = 0; index < kinds_.size(); ++index) {
            if (index > 0)
                arms += " UNION ALL ";
            arms += "SELECT rowid AS rid, created_at, id FROM recordings AS filtered WHERE kind = "
                + kindParameter(kinds_[index]) + shared;
        }
    }
    const auto limit = parameter(request_.limit);
    const auto offset = parameter(std::max<std::int64_t>(request_.offset, 0));
    phraseInHits_ = false;
    return with + "SELECT " + columns + ", " + count + " FROM recordings AS filtered WHERE rowid IN (SELECT rid FROM ("
        + arms + recordingFilterOrder + " LIMIT " + limit + " OFFSET " + offset + "))" + recordingFilterOrder + ";";
}

bool RecordingFilterQuery::countsByTally(const RecordingPageRequest& request)
{
    return !request.folderID && !request.phrase && !request.earliest && !request.latest && !request.after;
}

std::string RecordingFilterQuery::tallySQL()
{
    return "SELECT coalesce(sum(tally), 0) FROM recording_kind_tallies WHERE 1" + kindList("kind") + ";";
}

bool RecordingFilterQuery::countsHitsFirst(const RecordingPageRequest& request)
{
    return request.phrase && !request.folderID && !request.earliest && !request.latest && !request.after;
}

bool RecordingFilterQuery::readsHitsFirst(const RecordingPageRequest& request)
{
    return countsHitsFirst(request) && request.limit > 0 && request.limit <= hitsFirstDepth && request.offset >= 0
        && request.offset <= hitsFirstDepth - request.limit;
}

std::string RecordingFilterQuery::phraseParameter()
{
    return parameter(recordingFilterPhrase(phrase_.value_or("")));
}

std::string RecordingFilterQuery::kindList(const std::string& column)
{
    if (kinds_.empty())
        return {};
    std::string list = " AND " + column + " IN (";
    for (std::size_t index = 0; index < kinds_.size(); ++index)
        list += (index > 0 ? ", " : "") + kindParameter(kinds_[index]);
    return list + ")";
}

std::string RecordingFilterQuery::hitsSQL(const std::string& columns)
{
    const auto match = phraseParameter();
    return "SELECT " + columns + ", r.rowid FROM recordings_fts JOIN recordings AS r ON r.rowid = recordings_fts.rowid"
        + " WHERE recordings_fts MATCH " + match + kindList("r.kind") + " ORDER BY recordings_fts.rowid DESC;";
}

std::string RecordingFilterQuery::storedEarlierSQL()
{
    return "SELECT 1 FROM recordings AS filtered WHERE created_at >= ?1 AND +rowid < ?2 LIMIT 1;";
}

std::string RecordingFilterQuery::highestRowidSQL()
{
    return "SELECT coalesce(max(rowid), 0) FROM recordings;";
}

std::int64_t RecordingFilterQuery::fewHitsBound(std::int64_t highestRowid)
{
    return highestRowid / 6 + 64;
}

std::string RecordingFilterQuery::fewHitsCountSQL(std::int64_t bound)
{
    // The kinds are tested outside the limited join, so that the limit counts every hit.
    const auto match = phraseParameter();
    const auto limit = parameter(bound);
    const auto selected = kinds_.empty() ? std::string("count(*)") : "coalesce(sum(1" + kindList("hit_kind") + "), 0)";
    return "SELECT count(*), " + selected
        + " FROM (SELECT r.kind AS hit_kind FROM recordings_fts JOIN recordings AS r ON r.rowid = recordings_fts.rowid"
          " WHERE recordings_fts MATCH "
        + match + " LIMIT " + limit + ");";
}

std::string RecordingFilterQuery::countSQL()
{
    return "SELECT count(*) FROM recordings AS filtered WHERE 1" + sharedConditions(KindTest::inList) + ";";
}

std::string RecordingFilterQuery::positionSQL(Support::Date createdAt, const std::string& id)
{
    const auto selected = sharedConditions(KindTest::inList);
    const auto time = parameter(createdAt);
    const auto identity = parameter(id);
    return "SELECT (SELECT count(*) FROM recordings AS filtered WHERE id = " + identity + selected
        + "), (SELECT count(*) FROM recordings AS filtered WHERE (created_at, id) > (" + time + ", " + identity + ")" + selected
        + ");";
}

void RecordingFilterQuery::bind(SQLiteStatement& statement) const
{
    for (std::size_t index = 0; index < values_.size(); ++index) {
        const int position = static_cast<int>(index) + 1;
        std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, std::string>)
                    statement.bindText(position, value);
                else if constexpr (std::is_same_v<T, Support::Date>)
                    statement.bindDate(position, value);
                else
                    statement.bindInt64(position, value);
            },
            values_[index]);
    }
}

} // namespace Store
