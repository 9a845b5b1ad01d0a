#include "CharacterKit/MissionEngine.h"

#include <algorithm>

#include <date/date.h>

#include "CharacterKit/MissionMeta.h"
#include "Support/CurrentError.h"
#include "Support/Log.h"

namespace CharacterKit {

namespace {

const std::string firstDictationID = "m_first_dictation";
const std::string threeAppsID = "m_three_apps";
const std::string sevenDaysID = "m_seven_days";
const std::string hundredID = "m_hundred";
const std::string firstMeetingID = "m_first_meeting";
const std::string firstRecallID = "m_first_recall";
const std::string visitHomeID = "m_visit_home";
const std::string baptismID = "m_baptism";
const std::string communityTrail = "comunidade";

AppCore::MissionRow defaultRow(const std::string& missionID)
{
    AppCore::MissionRow row;
    row.mID = missionID;
    return row;
}

// The same local wall-clock time `days` days later in `calendar` (earlier when negative); a
// wall time that the zone skips on the target day moves forward.
Support::Date addingDays(const Support::Calendar& calendar, Support::Date date, int days)
{
    auto fields = calendar.fields(date);
    date::year_month_day ymd(
        date::sys_days(date::year(fields.year) / date::month(fields.month) / date::day(fields.day)) + date::days(days));
    auto shifted = calendar.date(static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
        static_cast<unsigned>(ymd.day()), fields.hour, fields.minute, fields.second);
    return Support::Date::fromMicrosecondsSince1970(shifted.microsecondsSince1970() + fields.microsecond);
}

} // namespace

MissionEngine::MissionEngine(std::shared_ptr<Store::MissionStore> missions, std::shared_ptr<Store::EventLog> events,
    std::shared_ptr<AppCore::MissionUnlockSink> unlock, Now now, Support::Calendar calendar)
    : missions_(std::move(missions))
    , events_(std::move(events))
    , unlock_(std::move(unlock))
    , now_(std::move(now))
    , calendar_(calendar)
{
}

const std::vector<AppCore::MissionDef>& MissionEngine::catalog()
{
    static const std::vector<AppCore::MissionDef> missions {
        { "m_first_dictation", "primeiros_passos", "First words", "Save your first dictation.", 1, std::nullopt },
        { "m_baptism", "primeiros_passos", "A name of his own", "Give your ghost a name.", 1, std::nullopt },
        { "m_visit_home", "primeiros_passos", "Housewarming", "Drop by his room and say hello.", 1, std::nullopt },
        { "m_three_apps", "formatador", "The Tailor", "Dictate into 3 different apps.", 3, "skin_tailor" },
        { "m_first_meeting", "reunioes", "The Scribe", "Capture a meeting and get its summary.", 1, "skin_scribe" },
        { "m_first_recall", "memoria", "The Librarian", "Search your library and open a result.", 1, "skin_librarian" },
        { "m_seven_days", "habito", "Steady hands", "Dictate seven days in a row.", 7, "skin_steady" },
        { "m_hundred", "habito", "The Centurion", "One hundred dictations in thirty days.", 100, "skin_centurion" },
        { "m_join_discord", "comunidade", "Join the club", "Side quest: join the community on Discord.", 1,
            std::nullopt },
        { "m_bring_three", "comunidade", "Bring three", "Side quest: invite three friends who try it.", 3,
            std::nullopt },
    };
    return missions;
}

const std::map<std::string, AppCore::MissionDef>& MissionEngine::catalogByID()
{
    static const std::map<std::string, AppCore::MissionDef> byID = [] {
        std::map<std::string, AppCore::MissionDef> map;
        for (const auto& mission : catalog())
            map.emplace(mission.id, mission);
        return map;
    }();
    return byID;
}

const std::set<std::string>& MissionEngine::sideQuestIDs()
{
    static const std::set<std::string> ids { "m_join_discord", "m_bring_three" };
    return ids;
}

void MissionEngine::recordDictation(const std::optional<std::string>& bundleID, Support::Date date)
{
    advance(firstDictationID);
    if (bundleID && !bundleID->empty())
        recordApp(threeAppsID, *bundleID);
    advanceWithMeta(sevenDaysID, [&](AppCore::MissionRow& row) { updateSevenDays(row, date); });
    advanceWithMeta(hundredID, [&](AppCore::MissionRow& row) { updateHundred(row, date); });
}

void MissionEngine::recordMeeting(bool hasSummary)
{
    if (hasSummary)
        advance(firstMeetingID);
}

void MissionEngine::recordRecall()
{
    advance(firstRecallID);
}

void MissionEngine::recordHomeVisit()
{
    advance(visitHomeID);
}

void MissionEngine::recordBaptism()
{
    advance(baptismID);
}

std::optional<MissionEngine::Active> MissionEngine::activeMission() const
{
    auto rows = rowsByID().value_or(std::map<std::string, AppCore::MissionRow> {});
    for (const auto& [id, row] : rows) {
        if (!row.pinned || row.completedAt)
            continue;
        auto def = catalogByID().find(row.mID);
        if (def != catalogByID().end())
            return Active { def->second, row.progress };
        break;
    }
    for (const auto& mission : catalog()) {
        if (mission.trail == communityTrail)
            continue;
        auto row = rows.find(mission.id);
        if (row == rows.end())
            return Active { mission, 0 };
        if (!row->second.completedAt)
            return Active { mission, row->second.progress };
    }
    return std::nullopt;
}

std::vector<MissionEngine::Entry> MissionEngine::snapshot() const
{
    auto rows = rowsByID().value_or(std::map<std::string, AppCore::MissionRow> {});
    std::vector<Entry> entries;
    entries.reserve(catalog().size());
    for (const auto& mission : catalog()) {
        auto row = rows.find(mission.id);
        entries.emplace_back(mission, row == rows.end() ? defaultRow(mission.id) : row->second);
    }
    return entries;
}

void MissionEngine::advance(const std::string& missionID)
{
    advanceWithMeta(
        missionID, [](AppCore::MissionRow& row) { row.progress = std::max<std::int64_t>(row.progress, 1); });
}

void MissionEngine::advanceWithMeta(const std::string& missionID, const RowUpdate& update)
{
    auto def = catalogByID().find(missionID);
    if (def == catalogByID().end())
        return;
    const auto target = def->second.target;

    auto rows = rowsByID();
    if (!rows) {
        Support::Log::error("Corvelle: mission read failed — deferring update of {}", missionID);
        return;
    }
    auto found = rows->find(missionID);
    auto row = found == rows->end() ? defaultRow(missionID) : found->second;
    if (row.completedAt)
        return;

    update(row);
    bool completedNow = false;
    if (row.progress >= target && !sideQuestIDs().contains(missionID)) {
        row.completedAt = now_();
        completedNow = true;
    }

    try {
        missions_->saveMission(row);
    } catch (...) {
        Support::Log::error(
            "Corvelle: mission save failed — {} keeps its last saved progress: {}", missionID, Support::currentError());
        return;
    }
    if (!completedNow)
        return;
    if (events_) {
        try {
            events_->logEvent("ev_mission_completed", { { "m_id", missionID } });
        } catch (...) {
            // A lost analytics event must not hold back the reward.
        }
    }
    if (unlock_)
        unlock_->missionCompleted(missionID);
}

void MissionEngine::recordApp(const std::string& missionID, const std::string& bundleID)
{
    advanceWithMeta(missionID, [&](AppCore::MissionRow& row) {
        auto meta = decodeMeta<ThreeAppsMeta>(row.progressMeta).value_or(ThreeAppsMeta {});
        std::set<std::string> bundles(meta.bundles.begin(), meta.bundles.end());
        bundles.insert(bundleID);
        row.progress = static_cast<std::int64_t>(bundles.size());
        row.progressMeta = encodeMeta(ThreeAppsMeta { { bundles.begin(), bundles.end() } });
    });
}

void MissionEngine::updateSevenDays(AppCore::MissionRow& row, Support::Date date) const
{
    const auto today = calendar_.startOfDay(date);
    std::int64_t progress = 1;
    if (auto meta = decodeMeta<SevenDaysMeta>(row.progressMeta)) {
        const auto lastDay = calendar_.startOfDay(Support::Date::fromSecondsSince1970(meta->lastDayEpoch));
        // The same day, or an earlier one after the clock was set back, counts nothing.
        if (today <= lastDay)
            return;
        if (calendar_.startOfDay(lastDay, 1) == today)
            progress = row.progress + 1;
    }
    row.progress = progress;
    row.progressMeta = encodeMeta(SevenDaysMeta { today.secondsSince1970() });
}

void MissionEngine::updateHundred(AppCore::MissionRow& row, Support::Date date) const
{
    auto meta = decodeMeta<HundredMeta>(row.progressMeta).value_or(HundredMeta {});
    meta.stamps.push_back(date.secondsSince1970());
    const double cutoff = addingDays(calendar_, date, -30).secondsSince1970();
    std::erase_if(meta.stamps, [cutoff](double stamp) { return stamp < cutoff; });
    row.progress = static_cast<std::int64_t>(meta.stamps.size());
    row.progressMeta = encodeMeta(meta);
}

std::optional<std::map<std::string, AppCore::MissionRow>> MissionEngine::rowsByID() const
{
    std::vector<AppCore::MissionRow> rows;
    try {
        rows = missions_->missions();
    } catch (...) {
        // Unread: the caller defers the update and says so.
        return std::nullopt;
    }
    std::map<std::string, AppCore::MissionRow> byID;
    for (auto& row : rows)
        byID.emplace(row.mID, std::move(row));
    return byID;
}

} // namespace CharacterKit
