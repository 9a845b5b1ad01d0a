#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "ChannelsKit/ChannelsService.h"
#include "ChannelsKit/ReportRows.h"

// Posts each scheduled report kit's report for the period that ended last, once per channel: the
// backend's claim decides which member's program posts it. Every member's program runs it when
// it loads a channel page; the server's clock and UTC alone decide what is due.
namespace ChannelsKit::ReportCatchUp {

struct Event {
    enum class Kind { notDue, claimLost, generated, claimFailed, composeUnavailable, generateFailed, clockUnavailable };
    Kind kind = Kind::notDue;
    std::string kit;
    std::string period;

    bool operator==(const Event&) const = default;
};

// "daily", "weekly", "monthly"; none for "off" and any other text.
std::optional<RoutineKind> routineKindOfSchedule(std::string_view schedule);

// (kit, period key, period label) → (title, body), or none when no report can be made now. Blocks.
using Compose = std::function<std::optional<std::pair<std::string, std::string>>(
    const ReportKit&, const std::string&, const std::string&)>;
using Observer = std::function<void(const Event&)>;

// Blocking and strictly sequential: call it off the UI thread. Each failed service call, of any
// error type, becomes its kit's event; a stop request ends the run between kits. Never throws.
// The observer (optional) is called on this thread, once per event, in kit order.
void run(ChannelsService& service, const std::vector<ReportKit>& kits, const Compose& compose,
    const Observer& observer = {}, std::stop_token stop = {});

} // namespace ChannelsKit::ReportCatchUp
