// IdentityStore, SkinStateStore, MissionStore, CeremonyQueueStore and EventLog over the tables
// ghost_identity, skins_owned, missions, ceremonies_queue and events_local.

#include <string_view>

#include <sqlite3.h>

#include "Store/SQLiteStore.h"
#include "Store/SettingsStore.h"
#include "Store/StoreRows.h"
#include "Support/Json.h"
#include "Support/Text.h"

namespace Store {

namespace {

using AppCore::GhostIdentityRow;

constexpr const char* selectIdentitySQL = "SELECT name, adopted_at, last_activity_at, equipped_skin_id, "
                                          "baptism_skipped_at, dormant FROM ghost_identity WHERE id = 1;";

// Row 1, created first with its defaults when missing. Runs on the serial path. The row is
// there after the first read, so an everyday read is one cached select and never a write.
GhostIdentityRow readSeededIdentity(sqlite3* db, StatementCache& statements)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        {
            SQLiteStatement select(db, statements, selectIdentitySQL);
            if (select.step()) {
                GhostIdentityRow row;
                row.name = select.optionalText(0);
                row.adoptedAt = select.date(1);
                row.lastActivityAt = select.date(2);
                row.equippedSkinID = select.optionalText(3).value_or("skin_common");
                row.baptismSkippedAt = select.optionalDate(4);
                row.dormant = select.boolean(5);
                return row;
            }
        }
        if (attempt == 0)
            seedIdentityRow(db, Support::Date::now());
    }
    throw StoreError::sql("ghost_identity row 1 missing after seed");
}

// Both absent, or both present and equal as text.
bool sameName(const std::optional<std::string>& a, const std::optional<std::string>& b)
{
    if (!a || !b)
        return !a && !b;
    return Support::Text::canonicallyEqual(*a, *b);
}

// Compact JSON object, keys sorted; absent for an empty map or when the map cannot be encoded
// (text that is not UTF-8), in which case the event is kept without its properties.
std::optional<std::string> encodeProps(const std::map<std::string, std::string>& props)
{
    if (props.empty())
        return std::nullopt;
    Support::Json::json object = Support::Json::json::object();
    for (const auto& [key, value] : props)
        object[key] = value;
    try {
        return object.dump();
    } catch (const Support::Json::json::exception&) {
        return std::nullopt;
    }
}

// Anything but a JSON object of strings reads as no properties.
std::map<std::string, std::string> decodeProps(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return {};
    auto parsed = Support::Json::parse(*text);
    if (!parsed || !parsed->is_object())
        return {};
    std::map<std::string, std::string> props;
    for (const auto& [key, value] : parsed->items()) {
        if (!value.is_string())
            return {};
        props[key] = value.get<std::string>();
    }
    return props;
}

} // namespace

// ---- IdentityStore ----

AppCore::GhostIdentityRow SQLiteStore::loadIdentity()
{
    return serial([&] { return readSeededIdentity(connection(), statements()); });
}

void SQLiteStore::saveIdentity(const IdentityChange& change)
{
    serial([&] {
        transaction([&] {
            auto row = readSeededIdentity(connection(), statements());
            const auto nameBefore = row.name;
            // The caller's change runs inside the write; by contract it only edits `row`.
            change(row);
            {
                SQLiteStatement update(connection(),
                    "UPDATE ghost_identity SET name = ?, adopted_at = ?, last_activity_at = ?, "
                    "equipped_skin_id = ?, baptism_skipped_at = ?, dormant = ? WHERE id = 1;");
                update.bindOptionalText(1, row.name);
                update.bindDate(2, row.adoptedAt);
                update.bindDate(3, row.lastActivityAt);
                update.bindText(4, row.equippedSkinID);
                update.bindOptionalDate(5, row.baptismSkippedAt);
                update.bindBool(6, row.dormant);
                update.run();
            }
            // Library sync compares this time with the backend's to pick the newer name.
            if (!sameName(row.name, nameBefore))
                upsertSetting(connection(), SettingsKeys::ghostNameUpdatedAt, secondsText(clock->now()));
        });
    });
}

// ---- SkinStateStore ----

std::vector<AppCore::OwnedSkin> SQLiteStore::ownedSkins()
{
    return serial([&] {
        SQLiteStatement select(connection(), statements(),
            "SELECT skin_id, unlocked_at, story_context FROM skins_owned "
            "ORDER BY unlocked_at ASC, skin_id ASC;");
        std::vector<AppCore::OwnedSkin> skins;
        while (select.step())
            skins.push_back({ select.text(0), select.date(1), select.optionalText(2) });
        return skins;
    });
}

void SQLiteStore::grantSkin(const std::string& skinID, const std::optional<std::string>& storyContext)
{
    serial([&] {
        SQLiteStatement insert(
            connection(), "INSERT OR IGNORE INTO skins_owned (skin_id, unlocked_at, story_context) VALUES (?, ?, ?);");
        insert.bindText(1, skinID);
        insert.bindDate(2, Support::Date::now());
        insert.bindOptionalText(3, storyContext);
        insert.run();
    });
}

// ---- MissionStore ----

std::vector<AppCore::MissionRow> SQLiteStore::missions()
{
    return serial([&] {
        SQLiteStatement select(connection(), statements(),
            "SELECT m_id, progress, progress_meta, completed_at, pinned FROM missions "
            "ORDER BY m_id ASC;");
        std::vector<AppCore::MissionRow> rows;
        while (select.step())
            rows.push_back(
                { select.text(0), select.int64(1), select.optionalText(2), select.optionalDate(3), select.boolean(4) });
        return rows;
    });
}

void SQLiteStore::saveMission(const AppCore::MissionRow& row)
{
    serial([&] {
        SQLiteStatement upsert(connection(),
            "INSERT INTO missions (m_id, progress, progress_meta, completed_at, pinned) "
            "VALUES (?, ?, ?, ?, ?) ON CONFLICT(m_id) DO UPDATE SET progress=excluded.progress, "
            "progress_meta=excluded.progress_meta, completed_at=excluded.completed_at, "
            "pinned=excluded.pinned;");
        upsert.bindText(1, row.mID);
        upsert.bindInt64(2, row.progress);
        upsert.bindOptionalText(3, row.progressMeta);
        upsert.bindOptionalDate(4, row.completedAt);
        upsert.bindBool(5, row.pinned);
        upsert.run();
    });
}

void SQLiteStore::pinMission(const std::optional<std::string>& missionID)
{
    serial([&] {
        transaction([&] {
            SQLiteStatement(connection(), "UPDATE missions SET pinned = 0 WHERE pinned != 0;").run();
            if (missionID) {
                SQLiteStatement pin(connection(), "UPDATE missions SET pinned = 1 WHERE m_id = ?;");
                pin.bindText(1, *missionID);
                pin.run();
            }
        });
    });
}

// ---- CeremonyQueueStore ----

std::vector<AppCore::QueuedCeremony> SQLiteStore::pendingCeremonies()
{
    return serial([&] {
        SQLiteStatement select(connection(),
            "SELECT id, cer_id, payload, created_at FROM ceremonies_queue "
            "WHERE played_at IS NULL ORDER BY id ASC;");
        std::vector<AppCore::QueuedCeremony> pending;
        while (select.step())
            pending.push_back({ select.int64(0), select.text(1), select.optionalText(2), select.date(3) });
        return pending;
    });
}

void SQLiteStore::enqueueCeremony(const std::string& cerID, const std::optional<std::string>& payload)
{
    serial([&] {
        SQLiteStatement insert(
            connection(), "INSERT INTO ceremonies_queue (cer_id, payload, created_at) VALUES (?, ?, ?);");
        insert.bindText(1, cerID);
        insert.bindOptionalText(2, payload);
        insert.bindDate(3, Support::Date::now());
        insert.run();
    });
}

void SQLiteStore::markCeremonyPlayed(std::int64_t queueID)
{
    serial([&] {
        SQLiteStatement update(connection(), "UPDATE ceremonies_queue SET played_at = ? WHERE id = ?;");
        update.bindDate(1, Support::Date::now());
        update.bindInt64(2, queueID);
        update.run();
    });
}

// ---- EventLog ----

void SQLiteStore::logEvent(const std::string& name, const std::map<std::string, std::string>& props)
{
    serial([&] {
        SQLiteStatement insert(connection(), "INSERT INTO events_local (name, props, created_at) VALUES (?, ?, ?);");
        insert.bindText(1, name);
        insert.bindOptionalText(2, encodeProps(props));
        insert.bindDate(3, Support::Date::now());
        insert.run();
    });
}

std::vector<LoggedEvent> SQLiteStore::recentEvents(const std::optional<std::string>& name, std::int64_t limit)
{
    return serial([&] {
        std::string sql = "SELECT name, props, created_at FROM events_local";
        if (name)
            sql += " WHERE name = ?";
        sql += " ORDER BY created_at DESC, id DESC LIMIT ?;";
        SQLiteStatement select(connection(), sql);
        int position = 1;
        if (name)
            select.bindText(position++, *name);
        select.bindInt64(position, limit);
        std::vector<LoggedEvent> events;
        while (select.step())
            events.push_back({ select.text(0), decodeProps(select.optionalText(1)), select.date(2) });
        return events;
    });
}

void SQLiteStore::pruneEvents(Support::Date cutoff)
{
    serial([&] {
        SQLiteStatement prune(connection(), "DELETE FROM events_local WHERE created_at < ?;");
        prune.bindDate(1, cutoff);
        prune.run();
    });
}

} // namespace Store
