#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "ChannelsKit/CallWeave.h"
#include "ChannelsKit/ChannelAskContext.h"
#include "ChannelsKit/ChannelRealtime.h"
#include "ChannelsKit/ChannelRows.h"
#include "ChannelsKit/MeetingRows.h"
#include "CorvelleUI/Channels/Agenda/AgendaServices.h"
#include "ZibboCore/ActionDrafts.h"

namespace Support {
class Clock;
class Executor;
class MainQueue;
class Sleeper;
} // namespace Support

namespace CorvelleUI {

// The load state of the channel list, a channel page and the tab models.
enum class ChannelsLoadPhase { idle, loading, loaded, failed };

// The tab shown on a channel page; `notes` is the chat.
enum class ChannelSubTab { overview, agenda, calls, notes, tasks, dashboard, reports, settings };
std::string toString(ChannelSubTab tab);
std::optional<ChannelSubTab> channelSubTabFromString(std::string_view text);

enum class ChannelTasksView { board, person };

// The two modes of a Markdown editor: the shared page's and a task description's.
enum class ChannelOverviewMode { write, preview };

// What the analysis of a shared call gives back.
struct CallEnrichment {
    std::string summary;
    std::string note;
    std::string performance;

    bool operator==(const CallEnrichment&) const = default;
};
using CallEnrich = std::function<std::optional<CallEnrichment>(
    const ChannelsKit::WovenTranscript&, const std::optional<ChannelsKit::MeetingType>&, std::stop_token)>;
std::string toString(ChannelTasksView view);
std::optional<ChannelTasksView> channelTasksViewFromString(std::string_view text);

// A member as shown in avatars, pickers and mention rows.
struct ChannelMemberDisplay {
    std::string userID;
    std::optional<std::string> email;
    std::string role;

    bool isOwner() const { return role == "owner"; }
    bool canManage() const { return role == "owner" || role == "admin"; }
    bool operator==(const ChannelMemberDisplay&) const = default;
};

// One row of the mention list under the chat composer: a member, or the companion (no member).
struct ChannelMentionRow {
    std::optional<ChannelMemberDisplay> member;

    static ChannelMentionRow zibbo() { return {}; }
    bool isZibbo() const { return !member; }
    std::string id() const { return member ? member->userID : std::string("__zibbo__"); }
    bool operator==(const ChannelMentionRow&) const = default;
};

// What the application hands every channel model: local settings, e-mail, the language model
// and the realtime feed. Each is optional; a missing one skips what needs it.
struct ChannelCallbacks {
    // Synchronous and thread-safe: called on the executor.
    std::function<std::optional<std::string>(const std::string& key)> readSetting;
    std::function<void(const std::string& key, const std::string& value)> writeSetting;
    // Blocking, on the executor: opens a draft in the mail composer with the sender's address
    // for "me"; false when none could be opened.
    std::function<bool(const ZibboCore::EmailDraft& draft, const std::optional<std::string>& sender)> sendEmail;
    std::optional<std::string> selfEmail;
    // Blocking, on the executor: the model's reply to `prompt` after the user's own earlier turns
    // with it, or none when no answer could be had.
    std::function<std::optional<std::string>(const std::string& systemPrompt,
        const std::vector<ChannelsKit::ChannelAskContext::Turn>& earlierTurns, const std::string& prompt,
        std::stop_token stop)>
        channelAsk;
    std::function<std::shared_ptr<ChannelsKit::ChannelRealtime>()> realtimeFactory;
    std::function<bool()> googleConnected;
    // The agenda's calendar and address book; none while Google is not available.
    std::optional<AgendaCalendarScheduling> calendarScheduler;
    std::optional<AgendaContactsProviding> contactsProvider;
    // Blocking, on the executor: the analysis of a woven call, handed to the calls tab.
    CallEnrich enrich;
};

// Where the channel models run their work: blocking calls on the executor, their results on the
// main queue, and waits on the sleeper (the injected clock).
struct ChannelRuntime {
    std::shared_ptr<Support::Executor> executor;
    std::shared_ptr<Support::MainQueue> mainQueue;
    std::shared_ptr<Support::Sleeper> sleeper;
    // The date the tab models start from; the system's clock when none is given.
    std::shared_ptr<Support::Clock> clock;
};

} // namespace CorvelleUI
