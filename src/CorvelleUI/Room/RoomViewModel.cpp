#include "CorvelleUI/Room/RoomViewModel.h"

#include <map>
#include <utility>

#include "CharacterKit/CeremonyDirector.h"
#include "CorvelleUI/GhostName.h"
#include "CorvelleUI/Room/RoomLabels.h"
#include "Store/CompanionStores.h"
#include "Store/RecordingStore.h"
#include "Support/Log.h"
#include "Support/Text.h"

namespace CorvelleUI {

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
    , ceremonies_(services_.ceremonies, services_.styles, this)
    , deck_(this)
{
    connect(&ceremonies_, &RoomCeremonies::coatSkinChanged, this, &RoomViewModel::updateShownSkin);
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
            std::stop_token) { return RoomSnapshot::gather(services, now, granted); },
        [request](RoomViewModel& self, Snapshot snapshot) {
            if (!self.refreshes_.isCurrent(request)) {
                return;
            }
            self.publish(std::move(snapshot));
        });
}

void RoomViewModel::publish(Snapshot snapshot)
{
    const std::string name = services_.ghostName ? services_.ghostName() : std::string(GhostName::defaultName);
    if (name != name_) {
        name_ = name;
        Q_EMIT nameChanged();
    }
    if (snapshot.stageSkinID != stageSkinID_) {
        stageSkinID_ = snapshot.stageSkinID;
        Q_EMIT stageSkinChanged();
    }
    deck_.publishLabels(
        snapshot, RoomLabels::moodLabel(services_.dailyMood ? services_.dailyMood() : AppCore::DailyMood::calm));
    if (services_.reloadMonth) {
        services_.reloadMonth();
    }
    deck_.publishCards(snapshot);
    setShowsBaptismCard(snapshot.showsBaptismCard);
    lastIdentity_ = std::move(snapshot.identity);
    updateShownSkin();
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

void RoomViewModel::updateShownSkin()
{
    const auto coat = ceremonies_.coatSkinID();
    const QString shown = QString::fromStdString(coat ? *coat : stageSkinID_);
    if (shown == shownSkinID_) {
        return;
    }
    shownSkinID_ = shown;
    Q_EMIT shownSkinChanged();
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
    ceremonies_.clearAwaySummaries();
    refresh([this] {
        grantReinviteIfDue();
        const auto pending = services_.pendingCeremonyCount ? services_.pendingCeremonyCount() : 0;
        logEvent("ev_hub_opened", { { "pending_count", std::to_string(pending) }, { "tab", "room" } });
        if (onRoomOpened) {
            onRoomOpened();
        }
        ceremonies_.refreshAwaySummaries();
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
                flagSet(RoomSnapshot::reinvitedFlag);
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
            self.ceremonies_.refreshAwaySummaries();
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

void RoomViewModel::poke()
{
    if (onPoke) {
        onPoke();
    }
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

} // namespace CorvelleUI
