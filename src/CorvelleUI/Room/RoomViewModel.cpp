#include "CorvelleUI/Room/RoomViewModel.h"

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
#include "CorvelleUI/Kit/DisplayFormatting.h"
#include "CorvelleUI/Home/HomeViewModel.h"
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

const AppCore::SkinCatalog& roomCatalog(const RoomViewModel::Services& services)
{
    static const AppCore::SkinCatalog none;
    return services.styles ? services.styles->catalog() : none;
}

void roomWeekFigures(RoomViewModel::Snapshot& snapshot, const RoomViewModel::Services& services, Support::Date now)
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
    snapshot.receiptLine
        = RoomViewModel::makeReceiptLine(dashboard.weekWords, dashboard.minutesSaved, dashboard.meetings);
}

std::optional<RoomMissionCard> roomMissionCard(const RoomViewModel::Services& services, Support::Date now)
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
    const RoomViewModel::Services& services, const std::optional<AppCore::GhostIdentityRow>& identity)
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
                const double target
                    = std::max<double>(1, definition != byID.end() ? static_cast<double>(definition->second.target) : 1);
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

bool roomShowsBaptismCard(const RoomViewModel::Services& services,
    const std::optional<AppCore::GhostIdentityRow>& identity, Support::Date now, bool reinviteGranted)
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
    const double since = static_cast<double>(
                             now.microsecondsSince1970() - identity->baptismSkippedAt->microsecondsSince1970())
        / 1e6;
    if (since < RoomViewModel::reinviteAfterSeconds) {
        return false;
    }
    bool reinvited = false;
    if (services.flagRead) {
        try {
            reinvited = services.flagRead(RoomViewModel::reinvitedFlag);
        } catch (const std::exception&) {
            reinvited = false;
        }
    }
    return !reinvited;
}

constexpr std::array<const char*, 12> roomMonthAbbreviations { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug",
    "Sep", "Oct", "Nov", "Dec" };

} // namespace

std::shared_ptr<RoomViewModel> RoomViewModel::create(Services services)
{
    std::shared_ptr<RoomViewModel> model(new RoomViewModel(std::move(services)));
    model->start();
    return model;
}

RoomViewModel::RoomViewModel(Services services)
    : services_(std::move(services))
    , flow_(services_.executor, services_.mainQueue)
    , drillIns_(this)
{
    if (!services_.now) {
        services_.now = [] { return Support::Date::now(); };
    }
}

RoomViewModel::~RoomViewModel() = default;

void RoomViewModel::start()
{
    if (services_.stateStream) {
        stateSink_ = services_.stateStream([weak = weak_from_this()](const AppCore::CharacterState& state) {
            if (const auto self = weak.lock()) {
                self->setStageState(state);
            }
        });
    }
    if (services_.recordings) {
        // Any thread: the first change since the last posted refresh posts one; the rest of the
        // turn finds it posted.
        storeChanges_ = Store::reloadOnRecordingChanges(
            *services_.recordings, services_.mainQueue, [weak = weak_from_this()] {
                if (const auto self = weak.lock()) {
                    self->refresh();
                }
            });
    }
    refresh();
}

RoomViewModel::Snapshot RoomViewModel::gather(const Services& services, Support::Date now, bool reinviteGranted)
{
    Snapshot snapshot;
    if (services.identity) {
        try {
            snapshot.identity = services.identity->loadIdentity();
        } catch (const std::exception&) {
            snapshot.identity.reset();
        }
    }
    if (snapshot.identity) {
        snapshot.stageSkinID = snapshot.identity->equippedSkinID;
        snapshot.adoptedLabel = "adopted " + shortDateLabel(snapshot.identity->adoptedAt, services.calendar);
    }
    roomWeekFigures(snapshot, services, now);
    snapshot.missionCard = roomMissionCard(services, now);
    snapshot.wardrobeCard = roomWardrobeCard(services, snapshot.identity);
    snapshot.showsBaptismCard = roomShowsBaptismCard(services, snapshot.identity, now, reinviteGranted);
    return snapshot;
}

void RoomViewModel::refresh(std::function<void()> then)
{
    const auto request = refreshes_.next();
    if (then) {
        afterRefresh_.push_back(std::move(then));
    }
    const auto now = services_.now();
    flow_.runWeakly(
        shared_from_this(),
        [services = services_, now, granted = reinviteGranted_](
            std::stop_token) { return gather(services, now, granted); },
        [request](RoomViewModel& self, Snapshot snapshot) {
            if (!self.refreshes_.isCurrent(request)) {
                return;
            }
            self.publish(std::move(snapshot));
        });
}

void RoomViewModel::publish(Snapshot snapshot)
{
    const QString shownBefore = shownSkinID();
    const std::string name = services_.ghostName ? services_.ghostName() : std::string(GhostName::defaultName);
    if (name != name_) {
        name_ = name;
        Q_EMIT nameChanged();
    }
    if (snapshot.stageSkinID != stageSkinID_) {
        stageSkinID_ = snapshot.stageSkinID;
        Q_EMIT stageSkinChanged();
    }
    const std::string mood = moodLabel(services_.dailyMood ? services_.dailyMood() : AppCore::DailyMood::calm);
    if (mood != moodLabel_ || snapshot.adoptedLabel != adoptedLabel_) {
        moodLabel_ = mood;
        adoptedLabel_ = snapshot.adoptedLabel;
        Q_EMIT labelsChanged();
    }
    if (services_.reloadMonth) {
        services_.reloadMonth();
    }
    if (snapshot.week != week_ || snapshot.receiptLine != receiptLine_) {
        week_ = snapshot.week;
        receiptLine_ = snapshot.receiptLine;
        Q_EMIT weekChanged();
    }
    if (snapshot.missionCard != missionCard_) {
        missionCard_ = snapshot.missionCard;
        Q_EMIT missionCardChanged();
    }
    if (snapshot.wardrobeCard != wardrobeCard_) {
        wardrobeCard_ = snapshot.wardrobeCard;
        Q_EMIT wardrobeCardChanged();
    }
    setShowsBaptismCard(snapshot.showsBaptismCard);
    lastIdentity_ = std::move(snapshot.identity);
    if (shownSkinID() != shownBefore) {
        Q_EMIT shownSkinChanged();
    }
    ++publishedRefreshes_;
    Q_EMIT refreshed();
    // Work that waited for this refresh; what it starts waits for a later one.
    auto waiting = std::move(afterRefresh_);
    afterRefresh_.clear();
    for (auto& work : waiting) {
        work();
    }
}

void RoomViewModel::setStageState(const AppCore::CharacterState& state)
{
    if (stageState_ == state) {
        return;
    }
    stageState_ = state;
    Q_EMIT stageStateChanged();
}

void RoomViewModel::setPlaying(std::optional<PlayingCeremony> playing)
{
    if (playing == playingCeremony_) {
        return;
    }
    const QString shownBefore = shownSkinID();
    if (playing) {
        Support::Log::info("Corvelle room: ceremony playing id={} cer={}", playing->id, playing->cerID);
    } else if (playingCeremony_) {
        Support::Log::info("Corvelle room: ceremony finished id={}", playingCeremony_->id);
    }
    playingCeremony_ = std::move(playing);
    Q_EMIT playingCeremonyChanged();
    if (shownSkinID() != shownBefore) {
        Q_EMIT shownSkinChanged();
    }
}

void RoomViewModel::setAwaySummaries(std::vector<std::string> lines)
{
    if (lines == awaySummaries_) {
        return;
    }
    awaySummaries_ = std::move(lines);
    Q_EMIT awaySummariesChanged();
}

void RoomViewModel::setShowsBaptismCard(bool shows)
{
    if (shows == showsBaptismCard_) {
        return;
    }
    showsBaptismCard_ = shows;
    Q_EMIT showsBaptismCardChanged();
}

void RoomViewModel::logEvent(std::string name, std::map<std::string, std::string> properties)
{
    if (!services_.events || !services_.executor) {
        return;
    }
    services_.executor->spawn(
        [events = services_.events, name = std::move(name), properties = std::move(properties)](std::stop_token) {
            try {
                events->logEvent(name, properties);
            } catch (const std::exception&) {
                // The room's events are not worth a failed visit.
            }
        });
}

void RoomViewModel::hubOpened()
{
    if (visitActive_) {
        return;
    }
    visitActive_ = true;
    Q_EMIT visitActiveChanged();
    setAwaySummaries({});
    refresh([this] {
        grantReinviteIfDue();
        const auto pending = services_.pendingCeremonyCount ? services_.pendingCeremonyCount() : 0;
        logEvent("ev_hub_opened", { { "pending_count", std::to_string(pending) }, { "tab", "room" } });
        if (onRoomOpened) {
            onRoomOpened();
        }
        refreshAwaySummaries();
    });
}

void RoomViewModel::grantReinviteIfDue()
{
    if (!showsBaptismCard_ || reinviteGranted_) {
        return;
    }
    if (!lastIdentity_ || !lastIdentity_->baptismSkippedAt) {
        return;
    }
    reinviteGranted_ = true;
    if (services_.flagSet && services_.executor) {
        services_.executor->spawn([flagSet = services_.flagSet](std::stop_token) {
            try {
                flagSet(reinvitedFlag);
            } catch (const std::exception&) {
                // Unset, the card may be offered once more after a restart.
            }
        });
    }
}

void RoomViewModel::visitEnded()
{
    if (!visitActive_) {
        return;
    }
    visitActive_ = false;
    Q_EMIT visitActiveChanged();
}

void RoomViewModel::baptize(const QString& proposed, bool viaDice)
{
    if (!services_.baptize) {
        return;
    }
    const auto valid = GhostName::validate(proposed.toStdString());
    if (!valid) {
        return;
    }
    flow_.runWeakly(
        shared_from_this(),
        [baptize = services_.baptize, name = *valid](std::stop_token) -> std::optional<bool> {
            try {
                return baptize(name);
            } catch (const std::exception&) {
                return std::nullopt;
            }
        },
        [name = *valid, viaDice](RoomViewModel& self, std::optional<bool> first) {
            if (!first) {
                return;
            }
            if (self.services_.named) {
                self.services_.named(name);
            }
            if (*first) {
                self.logBaptism(name, viaDice);
            } else {
                self.refresh();
            }
            self.refreshAwaySummaries();
        });
}

void RoomViewModel::logBaptism(const std::string& name, bool viaDice)
{
    if (services_.ceremonies) {
        services_.ceremonies->enqueue(CharacterKit::CeremonyID::baptism, name);
    }
    if (onBaptized) {
        onBaptized();
    }
    logEvent("ev_baptism",
        { { "named", "true" }, { "name_len", std::to_string(Support::Text::graphemeCount(name)) },
            { "via_dice", viaDice ? "true" : "false" } });
    refresh();
}

void RoomViewModel::skipBaptism()
{
    const auto now = services_.now();
    reinviteGranted_ = false;
    setShowsBaptismCard(false);
    // A refresh that read the row before the skip would offer the card again: its result is
    // dropped, and the refresh after the write publishes instead.
    refreshes_.next();
    flow_.runWeakly(
        shared_from_this(),
        [identity = services_.identity, events = services_.events, now](std::stop_token) {
            if (identity) {
                try {
                    identity->saveIdentity([now](AppCore::GhostIdentityRow& row) { row.baptismSkippedAt = now; });
                } catch (const std::exception&) {
                    // Unsaved, the card comes back at the next refresh.
                }
            }
            if (events) {
                try {
                    events->logEvent("ev_baptism", { { "named", "false" } });
                } catch (const std::exception& error) {
                    Support::Log::error("Corvelle room: the baptism event was not logged: {}", error.what());
                }
            }
        },
        [](RoomViewModel& self) { self.refresh(); });
}

void RoomViewModel::refreshAwaySummaries()
{
    if (playingCeremony_ || !services_.ceremonies) {
        return;
    }
    const auto pending = services_.ceremonies->pendingCeremonies();
    if (!pending) {
        return;
    }
    const auto& [play, summarize] = *pending;
    const PlayingCeremony playing { .id = play.id, .cerID = play.cerID, .payload = play.payload };
    setPlaying(playing);
    if (!summarize.empty()) {
        std::vector<std::string> lines;
        for (const auto& ceremony : summarize) {
            lines.push_back(awayLine(ceremony));
        }
        setAwaySummaries(std::move(lines));
        for (const auto& ceremony : summarize) {
            services_.ceremonies->markPlayed(ceremony.id);
        }
    }
    if (const auto take = takeFor(playing); take && onCeremonyTake) {
        onCeremonyTake(*take);
    }
}

void RoomViewModel::ceremonyFinished()
{
    if (!playingCeremony_) {
        return;
    }
    if (services_.ceremonies) {
        services_.ceremonies->markPlayed(playingCeremony_->id);
    }
    setPlaying(std::nullopt);
    refreshAwaySummaries();
}

void RoomViewModel::poke()
{
    if (onPoke) {
        onPoke();
    }
}

std::string RoomViewModel::makeReceiptLine(std::int64_t weekWords, std::int64_t minutesSaved, std::int64_t meetings)
{
    using DisplayFormatting::groupedNumberString;
    return "This week: " + groupedNumberString(weekWords) + " words dictated \u00B7 ~" + groupedNumberString(minutesSaved)
        + " min of typing saved \u00B7 " + groupedNumberString(meetings) + " meetings noted.";
}

std::string RoomViewModel::shortDateLabel(Support::Date date, const Support::Calendar& calendar)
{
    const auto fields = calendar.fields(date);
    const auto month = std::clamp<unsigned>(fields.month, 1, 12);
    return std::string(roomMonthAbbreviations[month - 1]) + " " + std::to_string(fields.day);
}

std::string RoomViewModel::moodLabel(AppCore::DailyMood mood)
{
    return "feeling: " + AppCore::toString(mood);
}

std::string RoomViewModel::awayLine(const AppCore::QueuedCeremony& ceremony)
{
    const auto kind = CharacterKit::ceremonyIDFromString(ceremony.cerID);
    switch (kind.value_or(CharacterKit::CeremonyID::milestone)) {
    case CharacterKit::CeremonyID::firstDictation:
        return "his first work \u2014 kept safe.";
    case CharacterKit::CeremonyID::baptism:
        return "he took his name: " + ceremony.payload.value_or("his own") + ".";
    case CharacterKit::CeremonyID::founding:
        return "the Founding coat arrived \u2014 from day one, with him.";
    case CharacterKit::CeremonyID::skinUnlock:
        return "a new coat waits in his closet.";
    case CharacterKit::CeremonyID::milestone:
        break;
    }
    return "a little milestone passed.";
}

std::optional<std::string> RoomViewModel::takeFor(const PlayingCeremony& ceremony)
{
    const auto kind = ceremony.kind();
    if (!kind) {
        return std::nullopt;
    }
    switch (*kind) {
    case CharacterKit::CeremonyID::firstDictation:
        return "bigHappyWake";
    case CharacterKit::CeremonyID::baptism:
        return "happyWake";
    case CharacterKit::CeremonyID::founding:
    case CharacterKit::CeremonyID::skinUnlock:
        return "wave";
    case CharacterKit::CeremonyID::milestone:
        break;
    }
    return std::nullopt;
}

QVariantMap RoomViewModel::stageStateValue() const
{
    if (!stageState_) {
        return {};
    }
    return { { QStringLiteral("activity"), QString::fromStdString(AppCore::toString(stageState_->activity)) },
        { QStringLiteral("mood"), QString::fromStdString(AppCore::toString(stageState_->mood)) },
        { QStringLiteral("moodIntensity"), stageState_->moodIntensity },
        { QStringLiteral("audioLevel"), stageState_->audioLevel } };
}

QString RoomViewModel::shownSkinID() const
{
    if (playingCeremony_ && playingCeremony_->payload) {
        const auto kind = playingCeremony_->kind();
        if (kind == CharacterKit::CeremonyID::founding || kind == CharacterKit::CeremonyID::skinUnlock) {
            return QString::fromStdString(*playingCeremony_->payload);
        }
    }
    return QString::fromStdString(stageSkinID_);
}

QString RoomViewModel::ceremonySkinName() const
{
    if (!playingCeremony_ || !playingCeremony_->payload) {
        return {};
    }
    const auto skin = roomCatalog(services_).skin(*playingCeremony_->payload);
    return skin ? QString::fromStdString(skin->name) : QString();
}

QStringList RoomViewModel::awaySummariesValue() const
{
    QStringList lines;
    for (const auto& line : awaySummaries_) {
        lines.append(QString::fromStdString(line));
    }
    return lines;
}

} // namespace CorvelleUI
