// ModeStore over the tables modes, app_mode_map and flags. Built-in modes are never stored.

#include <sqlite3.h>

#include "AppCore/BuiltinModes.h"
#include "Store/SQLiteStore.h"

namespace Store {

namespace {

using AppCore::Mode;
using AppCore::ModeWeight;

// Any text but the three raw weights (NULL included) reads as light.
ModeWeight weightFromColumn(const std::string& text)
{
    return AppCore::modeWeightFromString(text).value_or(ModeWeight::light);
}

} // namespace

void SQLiteStore::saveMode(const AppCore::Mode& mode)
{
    // Decided from the argument alone, before the serial path is entered.
    if (mode.scope != Mode::Scope::user || AppCore::BuiltinModes::isBuiltinID(mode.id))
        throw ModeStoreError(ModeStoreError::Kind::builtinIsReadOnly);
    serial([&] {
        SQLiteStatement upsert(connection(),
            "INSERT INTO modes (id, name, template, weight, default_tone, scope) "
            "VALUES (?, ?, ?, ?, ?, 'user') ON CONFLICT(id) DO UPDATE SET name=excluded.name, "
            "template=excluded.template, weight=excluded.weight, "
            "default_tone=excluded.default_tone, scope=excluded.scope;");
        upsert.bindText(1, mode.id);
        upsert.bindText(2, mode.name);
        upsert.bindText(3, mode.template_);
        upsert.bindText(4, AppCore::toString(mode.weight));
        upsert.bindOptionalText(5, mode.defaultTone);
        upsert.run();
    });
}

void SQLiteStore::deleteMode(const std::string& id)
{
    serial([&] {
        runPairInTransaction("DELETE FROM modes WHERE id = ?;", "DELETE FROM app_mode_map WHERE mode_id = ?;", id);
    });
}

std::vector<AppCore::Mode> SQLiteStore::userModes()
{
    return serial([&] {
        SQLiteStatement select(connection(),
            "SELECT id, name, template, weight, default_tone FROM modes "
            "WHERE scope='user' ORDER BY name COLLATE NOCASE;");
        std::vector<Mode> modes;
        while (select.step())
            modes.emplace_back(select.text(0), select.text(1), select.text(2), weightFromColumn(select.text(3)),
                select.optionalText(4), std::vector<std::string> {}, Mode::Scope::user);
        return modes;
    });
}

void SQLiteStore::setAppMapping(const std::string& bundleID, const std::string& modeID)
{
    serial([&] {
        runWithTwoTexts("INSERT INTO app_mode_map (bundle_id, mode_id) VALUES (?, ?) "
                        "ON CONFLICT(bundle_id) DO UPDATE SET mode_id=excluded.mode_id;",
            bundleID, modeID);
    });
}

void SQLiteStore::removeAppMapping(const std::string& bundleID)
{
    serial([&] { runWithText("DELETE FROM app_mode_map WHERE bundle_id = ?;", bundleID); });
}

std::map<std::string, std::string> SQLiteStore::appMappings()
{
    return serial([&] {
        SQLiteStatement select(connection(), "SELECT bundle_id, mode_id FROM app_mode_map;");
        std::vector<std::pair<std::string, std::string>> rows;
        while (select.step())
            rows.emplace_back(select.text(0), select.text(1));
        return std::map<std::string, std::string>(rows.begin(), rows.end());
    });
}

bool SQLiteStore::isFlagSet(const std::string& key)
{
    return serial([&] {
        SQLiteStatement select(connection(), "SELECT value FROM flags WHERE key = ? AND value != 0;");
        select.bindText(1, key);
        bool set = false;
        while (select.step())
            set = true;
        return set;
    });
}

void SQLiteStore::setFlag(const std::string& key)
{
    serial([&] {
        runWithText("INSERT INTO flags (key, value) VALUES (?, 1) ON CONFLICT(key) DO UPDATE SET value=1;", key);
    });
}

void SQLiteStore::clearFlag(const std::string& key)
{
    serial([&] { runWithText("DELETE FROM flags WHERE key = ?;", key); });
}

void SQLiteStore::writeFlags(const std::vector<std::string>& clear, const std::optional<std::string>& set)
{
    serial([&] {
        transaction([&] {
            for (const auto& key : clear) {
                runWithText("DELETE FROM flags WHERE key = ?;", key);
            }
            if (set) {
                runWithText(
                    "INSERT INTO flags (key, value) VALUES (?, 1) ON CONFLICT(key) DO UPDATE SET value=1;", *set);
            }
        });
    });
}

std::vector<std::string> SQLiteStore::setFlagKeys()
{
    return serial([&] {
        SQLiteStatement select(connection(), "SELECT key FROM flags WHERE value != 0 ORDER BY key;");
        std::vector<std::string> keys;
        while (select.step())
            keys.push_back(select.text(0));
        return keys;
    });
}

} // namespace Store
