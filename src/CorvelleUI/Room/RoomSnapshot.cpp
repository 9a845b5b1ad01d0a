#include "CorvelleUI/Room/RoomSnapshot.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "AppCore/Recording.h"
#include "CharacterKit/CeremonyDirector.h"
#include "CharacterKit/MissionEngine.h"
#include "CorvelleUI/GhostName.h"
#include "CorvelleUI/Home/HomeViewModel.h"
#include "CorvelleUI/Kit/DisplayFormatting.h"
#include "CorvelleUI/Room/RoomLabels.h"
#include "CorvelleUI/Room/SkinStyles.h"
#include "Store/CompanionStores.h"
#include "Store/RecordingStore.h"
#include "Support/Log.h"
#include "Support/Text.h"

namespace CorvelleUI {

namespace {

using RoomKind = AppCore::Recording::Kind;

struct RoomWeek {
    Support::Date start;
    Support::Date end;
    bool contains(Support::Date date) const { return date >= start && date <= end; }
};

// Monday 00:00 to the next Monday 00:00 in the calendar's zone, as the home figures count it.
std::optional<RoomWeek> roomWeekContaining(Support::Date date, const Support::Calendar& calendar)
{
    const auto weekday = calendar.fields(date).weekday; // 1 = Sunday ... 7 = Saturday
    const int daysSinceMonday = static_cast<int>((weekday + 5) % 7);
    const auto start = calendar.startOfDay(date, -daysSinceMonday);
    const auto end = calendar.startOfDay(start, 7);
    if (calendar.daysBetween(start, end) != 7 || calendar.daysBetween(start, date) != daysSinceMonday) {
        return std::nullopt;
    }
    return RoomWeek { start, end };
}

const AppCore::SkinCatalog& roomCatalog(const RoomServices& services)
{
    static const AppCore::SkinCatalog none;
    return services.styles ? services.styles->catalog() : none;
}

void roomWeekFigures(RoomSnapshot& snapshot, const RoomServices& services, Support::Date now)
{
    const auto week = roomWeekContaining(now, services.calendar);
    auto& dashboard = snapshot.week;
    dashboard.weekWords = 0;
    dashboard.meetings = 0;
    dashboard.weekBars.assign(7, 0);
    if (services.recordings && week) {
        // The store sums the word counts it keeps by day and counts the calls in its index: no
        // row and no transcript is read. A take's day is the last day start at or before it.
        // The week's end is inclusive: a take made at the next Monday's first instant counts in
        // the total but on no day, so an eighth bucket one store step long holds it.
        std::vector<Support::Date> bounds;
        bounds.reserve(9);
        for (int day = 0; day < 8; ++day) {
            bounds.push_back(services.calendar.startOfDay(week->start, day));
        }
        bounds.push_back(Support::Date::fromMicrosecondsSince1970(week->end.microsecondsSince1970() + 1));
        try {
            const auto days = services.recordings->recordingWordBuckets(RoomKind::dictation, bounds);
            const auto meetings = services.recordings->recordingCount(
                { .kind = RoomKind::call, .earliest = week->start, .latest = week->end, .limit = -1 });
            for (std::size_t day = 0; day < days.size(); ++day) {
                dashboard.weekWords += days[day];
                if (day < 7) {
                    dashboard.weekBars[day] = days[day];
                }
            }
            dashboard.meetings = meetings;
        } catch (const std::exception&) {
            dashboard.weekWords = 0;
            dashboard.meetings = 0;
            dashboard.weekBars.assign(7, 0);
        }
    }
    dashboard.minutesSaved = HomeViewModel::minutesSaved(dashboard.weekWords);
    dashboard.todayIndex
        = week ? std::clamp(services.calendar.daysBetween(week->start, services.calendar.startOfDay(now)), 0, 6) : 0;
    snapshot.receiptLine = RoomLabels::makeReceiptLine(dashboard.weekWords, dashboard.minutesSaved, dashboard.meetings);
}

std::optional<RoomMissionCard> roomMissionCard(const RoomServices& services, Support::Date now)
{
    if (!services.missionStore) {
        return std::nullopt;
    }
    // A read-only engine: no event log, no unlock sink, the system's own calendar.
    const CharacterKit::MissionEngine engine(
        services.missionStore, nullptr, nullptr, [now] { return now; }, Support::Calendar::current());
    const auto active = engine.activeMission();
    if (!active) {
        return std::nullopt;
    }
    const auto& [definition, progress] = *active;
    RoomMissionCard card { .id = definition.id,
        .title = definition.title,
        .detail = definition.detail,
        .progress = progress,
        .target = definition.target,
        .rewardSkinID = definition.rewardSkinID,
        .rewardSkinName = std::nullopt };
    if (definition.rewardSkinID) {
        const auto skin = roomCatalog(services).skin(*definition.rewardSkinID);
        card.rewardSkinName = skin ? skin->name : std::string("A new coat");
    }
    return card;
}

std::optional<RoomWardrobeCard> roomWardrobeCard(
    const RoomServices& services, const std::optional<AppCore::GhostIdentityRow>& identity)
{
    if (!services.identity) {
        return std::nullopt;
    }
    const auto& catalog = roomCatalog(services);
    RoomWardrobeCard card;
    card.equippedID = identity ? identity->equippedSkinID : std::string(AppCore::SkinCatalog::commonSkinID);
    const auto equipped = catalog.skin(card.equippedID);
    card.equippedName = equipped ? equipped->name : std::string("Common");

    std::vector<AppCore::OwnedSkin> owned;
    if (services.skins) {
        try {
            owned = services.skins->ownedSkins();
        } catch (const std::exception&) {
            owned.clear();
        }
    }
    const auto has = [&card](const std::string& id) {
        return std::any_of(card.next.begin(), card.next.end(), [&id](const auto& slot) { return slot.id == id; });
    };
    // Pass A: the owned skins, newest unlock first, equal times by id descending.
    std::vector<AppCore::OwnedSkin> newest = owned;
    std::sort(newest.begin(), newest.end(), [](const auto& a, const auto& b) {
        return std::tie(b.unlockedAt, b.skinID) < std::tie(a.unlockedAt, a.skinID);
    });
    for (const auto& skin : newest) {
        if (card.next.size() >= 2) {
            break;
        }
        if (skin.skinID == card.equippedID) {
            continue;
        }
        if (const auto spec = catalog.skin(skin.skinID)) {
            card.next.push_back({ spec->id, spec->name, true });
        }
    }
    // Pass B: the skins everyone owns.
    for (const auto& spec : catalog.all) {
        if (card.next.size() >= 2) {
            break;
        }
        if (spec.criterion == AppCore::UnlockCriterion::alwaysOwned() && spec.id != card.equippedID && !has(spec.id)) {
            card.next.push_back({ spec.id, spec.name, true });
        }
    }
    // Pass C: the mission skins being worked towards, the nearest first.
    if (card.next.size() < 2) {
        std::map<std::string, AppCore::MissionRow> rows;
        if (services.missionStore) {
            try {
                for (const auto& row : services.missionStore->missions()) {
                    rows.try_emplace(row.mID, row);
                }
            } catch (const std::exception&) {
                rows.clear();
            }
        }
        std::set<std::string> ownedIDs { card.equippedID };
        for (const auto& skin : owned) {
            ownedIDs.insert(skin.skinID);
        }
        std::vector<std::pair<double, const AppCore::SkinSpec*>> candidates;
        for (const auto& spec : catalog.all) {
            if (spec.family != AppCore::SkinFamily::mission || ownedIDs.contains(spec.id) || has(spec.id)) {
                continue;
            }
            double fraction = 0;
            if (const auto* mission = spec.criterion.as<AppCore::UnlockCriterion::Mission>()) {
                const auto& byID = CharacterKit::MissionEngine::catalogByID();
                const auto definition = byID.find(mission->id);
                const double target = std::max<double>(
                    1, definition != byID.end() ? static_cast<double>(definition->second.target) : 1);
                const auto row = rows.find(mission->id);
                if (row != rows.end() && row->second.progress >= 1) {
                    fraction = std::min(static_cast<double>(row->second.progress), target) / target;
                }
            }
            candidates.emplace_back(fraction, &spec);
        }
        std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
            if (a.first != b.first) {
                return a.first > b.first;
            }
            return a.second->id < b.second->id;
        });
        for (const auto& [fraction, spec] : candidates) {
            if (card.next.size() >= 2) {
                break;
            }
            card.next.push_back({ spec->id, spec->name, false });
        }
    }
    return card;
}

bool roomShowsBaptismCard(const RoomServices& services, const std::optional<AppCore::GhostIdentityRow>& identity,
    Support::Date now, bool reinviteGranted)
{
    if (!services.baptize || !identity || identity->name) {
        return false;
    }
    bool hasDictation = false;
    if (services.recordings) {
        try {
            // The newest dictation's time from the index alone: its row is not needed.
            hasDictation
                = !services.recordings->recordingCreationTimes({ RoomKind::dictation }, std::nullopt, 1).empty();
        } catch (const std::exception&) {
            hasDictation = false;
        }
    }
    if (!hasDictation) {
        return false;
    }
    if (!identity->baptismSkippedAt) {
        return true;
    }
    if (reinviteGranted) {
        return true;
    }
    const double since
        = static_cast<double>(now.microsecondsSince1970() - identity->baptismSkippedAt->microsecondsSince1970()) / 1e6;
    if (since < RoomSnapshot::reinviteAfterSeconds) {
        return false;
    }
    bool reinvited = false;
    if (services.flagRead) {
        try {
            reinvited = services.flagRead(RoomSnapshot::reinvitedFlag);
        } catch (const std::exception&) {
            reinvited = false;
        }
    }
    return !reinvited;
}

} // namespace

RoomSnapshot RoomSnapshot::gather(const RoomServices& services, Support::Date now, bool reinviteGranted)
{
    RoomSnapshot snapshot;
    if (services.identity) {
        try {
            snapshot.identity = services.identity->loadIdentity();
        } catch (const std::exception&) {
            snapshot.identity.reset();
        }
    }
    if (snapshot.identity) {
        snapshot.stageSkinID = snapshot.identity->equippedSkinID;
        snapshot.adoptedLabel
            = "adopted " + RoomLabels::shortDateLabel(snapshot.identity->adoptedAt, services.calendar);
    }
    roomWeekFigures(snapshot, services, now);
    snapshot.missionCard = roomMissionCard(services, now);
    snapshot.wardrobeCard = roomWardrobeCard(services, snapshot.identity);
    snapshot.showsBaptismCard = roomShowsBaptismCard(services, snapshot.identity, now, reinviteGranted);
    return snapshot;
}

} // namespace CorvelleUI
