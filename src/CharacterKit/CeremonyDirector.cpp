#include "CharacterKit/CeremonyDirector.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "Support/Log.h"

namespace CharacterKit {

namespace {

std::size_t rankOf(const std::string& cerID)
{
    auto id = ceremonyIDFromString(cerID);
    return id ? static_cast<std::size_t>(*id) : allCeremonyIDs.size();
}

std::string describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace

CeremonyDirector::CeremonyDirector(
    std::shared_ptr<Store::CeremonyQueueStore> queue, std::shared_ptr<Store::EventLog> events, Now now)
    : queue_(std::move(queue))
    , events_(std::move(events))
    , now_(std::move(now))
{
    auto list = unplayed();
    lastPending_ = list && !list->empty();
}

bool CeremonyDirector::hasPending() const
{
    auto list = unplayed();
    return list ? !list->empty() : lastPending_;
}

void CeremonyDirector::enqueue(CeremonyID id, const std::optional<std::string>& payload)
{
    try {
        queue_->enqueueCeremony(toString(id), payload);
    } catch (...) {
        Support::Log::error(
            "Corvelle: ceremony enqueue failed ({}): {}", toString(id), describe(std::current_exception()));
    }
    reevaluatePending();
}

std::optional<CeremonyDirector::Pending> CeremonyDirector::pendingCeremonies() const
{
    auto list = unplayed().value_or(std::vector<AppCore::QueuedCeremony> {});
    if (list.empty())
        return std::nullopt;
    auto next = std::min_element(list.begin(), list.end(), [](const auto& a, const auto& b) {
        auto rankA = rankOf(a.cerID);
        auto rankB = rankOf(b.cerID);
        return rankA != rankB ? rankA < rankB : a.id < b.id;
    });
    Pending pending { *next, {} };
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it != next)
            pending.second.push_back(*it);
    return pending;
}

void CeremonyDirector::markPlayed(std::int64_t queueID)
{
    std::optional<AppCore::QueuedCeremony> row;
    for (const auto& ceremony : unplayed().value_or(std::vector<AppCore::QueuedCeremony> {}))
        if (ceremony.id == queueID) {
            row = ceremony;
            break;
        }

    bool marked = true;
    try {
        queue_->markCeremonyPlayed(queueID);
    } catch (...) {
        marked = false;
        Support::Log::error(
            "Corvelle: ceremony markPlayed failed ({}): {}", queueID, describe(std::current_exception()));
    }

    if (marked && row && events_) {
        auto waited = std::max(0.0, std::round(now_().secondsSince(row->createdAt)));
        try {
            events_->logEvent("ev_ceremony_played",
                { { "cer_id", row->cerID }, { "surface", "hub" },
                    { "queued_s", std::to_string(static_cast<long long>(waited)) } });
        } catch (...) {
            // Analytics only; the ceremony is played either way.
        }
    }
    reevaluatePending();
}

std::optional<std::vector<AppCore::QueuedCeremony>> CeremonyDirector::unplayed() const
{
    try {
        return queue_->pendingCeremonies();
    } catch (...) {
        // Unread: nothing plays now, and the queue is read again at the next check.
        return std::nullopt;
    }
}

void CeremonyDirector::reevaluatePending()
{
    auto list = unplayed();
    if (!list)
        return;
    bool pending = !list->empty();
    if (pending == lastPending_)
        return;
    lastPending_ = pending;
    // A copy, so that the callback may replace itself or call back into the director.
    if (auto callback = onPendingChanged)
        callback(pending);
}

} // namespace CharacterKit
