#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "ChannelsKit/ChannelRealtime.h"
#include "ChannelsKit/ChannelRows.h"
#include "CorvelleUI/Channels/Agenda/AgendaServices.h"
#include "ZibboCore/ActionDrafts.h"

namespace Support {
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

// What the application hands every channel model: local settings, e-mail, the language model
// and the realtime feed. Each is optional; a missing one skips what needs it.
struct ChannelCallbacks {
    // Synchronous and thread-safe: called on the executor.
    std::function<std::optional<std::string>(const std::string& key)> readSetting;
    std::function<void(const std::string& key, const std::string& value)> writeSetting;
    // UI thread: opens a draft in the mail composer; false when none could be opened.
    std::function<bool(const ZibboCore::EmailDraft& draft, const std::optional<std::string>& sender)> sendEmail;
    std::optional<std::string> selfEmail;
    // Blocking, on the executor: the model's reply, or none when no answer could be had.
    std::function<std::optional<std::string>(
        const std::string& systemPrompt, const std::string& prompt, std::stop_token stop)>
        channelAsk;
    std::function<std::shared_ptr<ChannelsKit::ChannelRealtime>()> realtimeFactory;
    std::function<bool()> googleConnected;
    // The agenda's calendar and address book; none while Google is not available.
    std::optional<AgendaCalendarScheduling> calendarScheduler;
    std::optional<AgendaContactsProviding> contactsProvider;
};

// Where the channel models run their work: blocking calls on the executor, their results on the
// main queue, and waits on the sleeper (the injected clock).
struct ChannelRuntime {
    std::shared_ptr<Support::Executor> executor;
    std::shared_ptr<Support::MainQueue> mainQueue;
    std::shared_ptr<Support::Sleeper> sleeper;
};

} // namespace CorvelleUI
