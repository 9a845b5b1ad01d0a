#include "Store/SQLiteStore.h"
#include "Store/StoreRows.h"

namespace Store {

namespace {

using AppCore::Recording;

std::vector<Recording> readRecordings(SQLiteStatement& statement)
{
    return readRows(statement, SQLiteStore::decodeRecordingRow);
}

std::optional<Recording> firstRecording(SQLiteStatement& statement)
{
    auto recordings = readRecordings(statement);
    if (recordings.empty())
        return std::nullopt;
    return std::move(recordings.front());
}

// The column list with every name prefixed by "r.", for the join with the index.
const std::string& prefixedRecordingColumns()
{
    static const std::string columns = [] {
        const std::string& list = SQLiteStore::recordingColumns();
        std::string result;
        std::size_t start = 0;
        while (true) {
            const std::size_t end = list.find(", ", start);
            if (!result.empty())
                result += ", ";
            result += "r." + list.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (end == std::string::npos)
                break;
            start = end + 2;
        }
        return result;
    }();
    return columns;
}

// The whole query as one FTS5 string: a consecutive phrase, never operators. The query is
// cut at a NUL first, as binding would cut it, so that the closing quote is never lost.
std::string phraseMatch(const std::string& query)
{
    std::string match = "\"";
    for (char c : textUpToNul(query)) {
        if (c == '"')
            match += "\"\"";
        else
            match += c;
    }
    match += '"';
    return match;
}

} // namespace

void SQLiteStore::saveRecording(const Recording& recording)
{
    serial([&] {
        // An upsert keeps the row's rowid, so the update trigger re-indexes it; a replace would
        // delete the row without telling the external-content index.
        SQLiteStatement statement(connection(),
            "INSERT INTO recordings (" + recordingColumns()
                + ")\n"
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)\n"
                  "ON CONFLICT(id) DO UPDATE SET kind=excluded.kind, audio_ref=excluded.audio_ref, "
                  "transcript=excluded.transcript, raw_transcript=excluded.raw_transcript, "
                  "duration_seconds=excluded.duration_seconds, created_at=excluded.created_at, "
                  "app_target=excluded.app_target, mode_used=excluded.mode_used, "
                  "mood=excluded.mood, updated_at=excluded.updated_at, title=excluded.title, "
                  "summary=excluded.summary, notes=excluded.notes, folder_id=excluded.folder_id, "
                  "lens_id=excluded.lens_id, highlights=excluded.highlights, "
                  "live_notes=excluded.live_notes;");
        bindRecording(statement, recording);
        statement.run();
    });
}

std::vector<Recording> SQLiteStore::allRecordings()
{
    return serial([&] {
        SQLiteStatement statement(
            connection(), "SELECT " + recordingColumns() + " FROM recordings ORDER BY created_at DESC, rowid ASC;");
        return readRecordings(statement);
    });
}

std::vector<Recording> SQLiteStore::recordingsInPeriod(const std::optional<Support::Date>& earliest,
    const std::optional<Support::Date>& latest, const std::vector<Recording::Kind>& kinds, std::int64_t limit)
{
    return serial([&] {
        // Only constants go into the text: one placeholder per kind, the values bound below.
        std::string sql = "SELECT " + recordingColumns() + " FROM recordings WHERE 1";
        if (earliest)
            sql += " AND created_at >= ?";
        if (latest)
            sql += " AND created_at <= ?";
        if (!kinds.empty()) {
            sql += " AND kind IN (";
            for (std::size_t index = 0; index < kinds.size(); ++index)
                sql += index == 0 ? "?" : ", ?";
            sql += ")";
        }
        sql += " ORDER BY created_at DESC, rowid ASC LIMIT ?;";

        SQLiteStatement statement(connection(), sql);
        int position = 1;
        if (earliest)
            statement.bindDate(position++, *earliest);
        if (latest)
            statement.bindDate(position++, *latest);
        for (Recording::Kind kind : kinds)
            statement.bindText(position++, AppCore::toString(kind));
        statement.bindInt64(position, limit);
        return readRecordings(statement);
    });
}

std::vector<Recording> SQLiteStore::recordingsWithAudioBefore(Support::Date cutoff)
{
    return serial([&] {
        SQLiteStatement statement(connection(),
            "SELECT " + recordingColumns()
                + " FROM recordings WHERE audio_ref IS NOT NULL AND audio_ref != '' AND created_at < ?\n"
                  "ORDER BY created_at DESC;");
        statement.bindDate(1, cutoff);
        return readRecordings(statement);
    });
}

std::optional<Recording> SQLiteStore::recording(const std::string& id)
{
    return serial([&] {
        SQLiteStatement statement(
            connection(), "SELECT " + recordingColumns() + " FROM recordings WHERE id = ? LIMIT 1;");
        statement.bindText(1, id);
        return firstRecording(statement);
    });
}

std::optional<Recording> SQLiteStore::latestRecording(Recording::Kind kind)
{
    return serial([&] {
        SQLiteStatement statement(connection(),
            "SELECT " + recordingColumns()
                + " FROM recordings WHERE kind = ?\n"
                  "ORDER BY created_at DESC LIMIT 1;");
        statement.bindText(1, AppCore::toString(kind));
        return firstRecording(statement);
    });
}

std::vector<Recording> SQLiteStore::searchRecordings(const std::string& query)
{
    return serial([&] {
        SQLiteStatement statement(connection(),
            "SELECT " + prefixedRecordingColumns()
                + "\n"
                  "FROM recordings r JOIN recordings_fts f ON r.rowid = f.rowid\n"
                  "WHERE recordings_fts MATCH ? ORDER BY r.created_at DESC;");
        statement.bindText(1, phraseMatch(query));
        return readRecordings(statement);
    });
}

void SQLiteStore::deleteRecording(const std::string& id)
{
    serial([&] { runWithText("DELETE FROM recordings WHERE id = ?;", id); });
}

std::vector<NoteFolder> SQLiteStore::noteFolders()
{
    return serial([&] {
        SQLiteStatement statement(
            connection(), "SELECT id, name, created_at FROM note_folders ORDER BY created_at ASC;");
        std::vector<NoteFolder> folders;
        while (statement.step())
            folders.push_back(NoteFolder { statement.text(0), statement.text(1), statement.date(2) });
        return folders;
    });
}

NoteFolder SQLiteStore::createNoteFolder(const std::string& id, const std::string& name, Support::Date createdAt)
{
    return serial([&] {
        runWithFolder(
            connection(), "INSERT INTO note_folders (id, name, created_at) VALUES (?, ?, ?);", id, name, createdAt);
        return NoteFolder { id, name, createdAt };
    });
}

void SQLiteStore::renameNoteFolder(const std::string& id, const std::string& name)
{
    serial([&] { runWithTwoTexts("UPDATE note_folders SET name = ? WHERE id = ?;", name, id); });
}

void SQLiteStore::deleteNoteFolder(const std::string& id)
{
    serial([&] {
        runPairInTransaction("UPDATE recordings SET folder_id = NULL WHERE folder_id = ?;",
            "DELETE FROM note_folders WHERE id = ?;", id);
    });
}

void SQLiteStore::moveRecording(const std::string& recordingID, const std::optional<std::string>& folderID)
{
    serial([&] { runWithTwoTexts("UPDATE recordings SET folder_id = ? WHERE id = ?;", folderID, recordingID); });
}

void SQLiteStore::clearAudioRef(const std::string& id)
{
    serial([&] { runWithText("UPDATE recordings SET audio_ref = NULL WHERE id = ?;", id); });
}

} // namespace Store
