// CallLensStore, DictionaryStore and SettingsStore over the tables call_lenses,
// dictionary_entries and settings_kv.

#include <sqlite3.h>

#include "Store/SQLiteStore.h"
#include "Store/StoreRows.h"
#include "Support/Text.h"
#include "Support/Uuid.h"

namespace Store {

namespace {

using AppCore::DictionaryEntry;

// The order of the DictionaryEntry fields: rows are decoded and parameters bound in it.
constexpr const char* dictionaryColumns
    = "id, wrong, right, kind, source, times_seen, times_applied, starred, rejected, created_at, last_used_at";

std::string selectDictionarySQL()
{
    return std::string("SELECT ") + dictionaryColumns + " FROM dictionary_entries ORDER BY created_at ASC, id ASC;";
}

// Never fails: an unknown kind reads as vocab, an unknown source as manual.
DictionaryEntry decodeDictionaryRow(const SQLiteStatement& row)
{
    const auto kind = row.text(3) == "replacement" ? DictionaryEntry::Kind::replacement : DictionaryEntry::Kind::vocab;
    const auto source
        = row.text(4) == "correction" ? DictionaryEntry::Source::correction : DictionaryEntry::Source::manual;
    return DictionaryEntry(row.text(0), row.optionalText(1), row.text(2), kind, source, row.int64(5), row.int64(6),
        row.boolean(7), row.boolean(8), row.date(9), row.optionalDate(10));
}

// Inserts the entry or replaces every field of the entry with the same id, with its local change
// time and the time known at the backend (kept as it was when absent).
void upsertDictionaryRow(sqlite3* db, const DictionaryEntry& entry, Support::Date changedAt,
    const std::optional<Support::Date>& backendChangedAt)
{
    SQLiteStatement upsert(db,
        std::string("INSERT INTO dictionary_entries (") + dictionaryColumns
            + ", changed_at, backend_changed_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO "
              "UPDATE SET wrong=excluded.wrong, right=excluded.right, kind=excluded.kind, "
              "source=excluded.source, times_seen=excluded.times_seen, "
              "times_applied=excluded.times_applied, starred=excluded.starred, "
              "rejected=excluded.rejected, created_at=excluded.created_at, "
              "last_used_at=excluded.last_used_at, changed_at=excluded.changed_at, "
              "backend_changed_at=COALESCE(excluded.backend_changed_at, backend_changed_at);");
    upsert.bindText(1, entry.id);
    upsert.bindOptionalText(2, entry.wrong);
    upsert.bindText(3, entry.right);
    upsert.bindText(4, AppCore::toString(entry.kind));
    upsert.bindText(5, AppCore::toString(entry.source));
    upsert.bindInt64(6, entry.timesSeen);
    upsert.bindInt64(7, entry.timesApplied);
    upsert.bindBool(8, entry.starred);
    upsert.bindBool(9, entry.rejected);
    upsert.bindDate(10, entry.createdAt);
    upsert.bindOptionalDate(11, entry.lastUsedAt);
    upsert.bindDate(12, changedAt);
    upsert.bindOptionalDate(13, backendChangedAt);
    upsert.run();
}

std::vector<DictionaryEntry> readDictionary(sqlite3* db)
{
    SQLiteStatement select(db, selectDictionarySQL());
    std::vector<DictionaryEntry> entries;
    while (select.step())
        entries.push_back(decodeDictionaryRow(select));
    return entries;
}

// Equal after the default (locale-independent) lower-case mapping, as text.
bool equalIgnoringCase(const std::string& a, const std::string& b)
{
    return Support::Text::canonicallyEqual(Support::Text::lowercased(a), Support::Text::lowercased(b));
}

bool samePair(const DictionaryEntry& entry, const std::optional<std::string>& wrong, const std::string& right)
{
    if (!equalIgnoringCase(entry.right, right))
        return false;
    if (!entry.wrong || !wrong)
        return !entry.wrong && !wrong;
    return equalIgnoringCase(*entry.wrong, *wrong);
}

} // namespace

// ---- CallLensStore ----

std::vector<AppCore::CallLens> SQLiteStore::lenses()
{
    return serial([&] {
        SQLiteStatement select(connection(),
            "SELECT id, name, instructions, playbook, builtin, created_at "
            "FROM call_lenses ORDER BY builtin DESC, created_at ASC, id ASC;");
        std::vector<AppCore::CallLens> lenses;
        while (select.step())
            lenses.push_back(
                { select.text(0), select.text(1), select.text(2), select.text(3), select.boolean(4), select.date(5) });
        return lenses;
    });
}

void SQLiteStore::saveLens(const AppCore::CallLens& lens)
{
    // Decided from the arguments alone, before the serial path is entered.
    if (lens.builtin || AppCore::BuiltinCallLenses::isBuiltin(lens.id))
        throw CallLensStoreError(CallLensStoreError::Kind::builtinIsReadOnly);
    serial([&] {
        // builtin is the literal 0 and is not updated: a stored built-in row keeps its mark.
        SQLiteStatement upsert(connection(),
            "INSERT INTO call_lenses (id, name, instructions, playbook, builtin, created_at) "
            "VALUES (?, ?, ?, ?, 0, ?) ON CONFLICT(id) DO UPDATE SET name=excluded.name, "
            "instructions=excluded.instructions, playbook=excluded.playbook, "
            "created_at=excluded.created_at;");
        upsert.bindText(1, lens.id);
        upsert.bindText(2, lens.name);
        upsert.bindText(3, lens.instructions);
        upsert.bindText(4, lens.playbook);
        upsert.bindDate(5, lens.createdAt);
        upsert.run();
    });
}

void SQLiteStore::deleteLens(const std::string& id)
{
    if (AppCore::BuiltinCallLenses::isBuiltin(id))
        throw CallLensStoreError(CallLensStoreError::Kind::builtinIsReadOnly);
    serial([&] { runWithText("DELETE FROM call_lenses WHERE id = ? AND builtin = 0;", id); });
}

// ---- DictionaryStore ----

std::vector<AppCore::DictionaryEntry> SQLiteStore::dictionaryEntries()
{
    return serial([&] { return readDictionary(connection()); });
}

void SQLiteStore::saveDictionaryEntry(const AppCore::DictionaryEntry& entry)
{
    serial([&] {
        upsertDictionaryRow(connection(), entry,
            stampedChangeTime(clock->now(), changedAtOf(connection(), "dictionary_entries", entry.id)), std::nullopt);
    });
}

void SQLiteStore::deleteDictionaryEntry(const std::string& id)
{
    serial([&] {
        transaction([&] { deleteQueued(connection(), clock->now(), "dictionary_entries", "dictionary", id); });
    });
}

void SQLiteStore::markDictionaryApplied(const std::string& id)
{
    serial([&] {
        const auto now = clock->now();
        SQLiteStatement update(connection(),
            "UPDATE dictionary_entries SET times_applied = times_applied + 1, "
            "last_used_at = ?, changed_at = ? WHERE id = ?;");
        update.bindDate(1, now);
        update.bindDate(2, stampedChangeTime(now, changedAtOf(connection(), "dictionary_entries", id)));
        update.bindText(3, id);
        update.run();
    });
}

void SQLiteStore::rejectCorrection(const std::optional<std::string>& wrong, const std::string& right)
{
    serial([&] {
        transaction([&] {
            const auto now = clock->now();
            const auto entries = readDictionary(connection());
            for (const auto& entry : entries) {
                if (!samePair(entry, wrong, right))
                    continue;
                // The first rejection only marks the entry; each later one counts a sighting.
                runStamped(connection(), now, "dictionary_entries", entry.id,
                    "UPDATE dictionary_entries SET times_seen = times_seen + "
                    "rejected, rejected = 1, changed_at = ?2 WHERE id = ?1;",
                    { entry.id });
                return;
            }
            SQLiteStatement insert(connection(),
                std::string("INSERT INTO dictionary_entries (") + dictionaryColumns
                    + ", changed_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, NULL, ?);");
            insert.bindText(1, Support::newUuidString());
            insert.bindOptionalText(2, wrong);
            insert.bindText(3, right);
            insert.bindText(
                4, AppCore::toString(wrong ? DictionaryEntry::Kind::replacement : DictionaryEntry::Kind::vocab));
            insert.bindText(5, AppCore::toString(DictionaryEntry::Source::correction));
            insert.bindInt64(6, 1);
            insert.bindInt64(7, 0);
            insert.bindBool(8, false);
            insert.bindDate(9, now);
            insert.bindDate(10, now);
            insert.run();
        });
    });
}

void SQLiteStore::upsertDictionaryEntry(const AppCore::DictionaryEntry& entry, Support::Date changedAt)
{
    serial([&] { upsertDictionaryRow(connection(), entry, changedAt, changedAt); });
}

// ---- SettingsStore ----

std::optional<std::string> SQLiteStore::setting(const std::string& key)
{
    return serial([&]() -> std::optional<std::string> {
        SQLiteStatement select(connection(), "SELECT value FROM settings_kv WHERE key = ?;");
        select.bindText(1, key);
        std::optional<std::string> value;
        if (select.step())
            value = select.optionalText(0);
        // Finish the result set, so a failure after the first row still surfaces.
        while (select.step()) { }
        return value;
    });
}

void SQLiteStore::setSetting(const std::string& value, const std::string& key)
{
    serial([&] { upsertSetting(connection(), key, value); });
}

void SQLiteStore::removeSetting(const std::string& key)
{
    serial([&] { runWithText("DELETE FROM settings_kv WHERE key = ?;", key); });
}

} // namespace Store
