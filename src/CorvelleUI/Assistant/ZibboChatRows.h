#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Store/ChatRecords.h"
#include "Support/Date.h"

// How a conversation is laid out in the chat: one row per message with the gap above it, whether
// it starts a run of one sender, and the day label over the first message of each local day; and
// the English labels of message times and cited recordings. Pure: the clock and the calendar are
// passed in, so every function may run on any thread.
namespace CorvelleUI::ZibboChatRows {

enum class Spacing { first, grouped, senderChange };

struct ChatRow {
    Store::ZibboMessage message;
    bool isFirstOfRun = true;
    // "Today", "Yesterday" or "3 Mar"; only on the first message of a local day.
    std::optional<std::string> dayLabel;
    Spacing spacing = Spacing::first;

    bool operator==(const ChatRow&) const = default;
};

const char* toString(Spacing spacing);

// One row per message, in order. Runs break only when the sender or the local day changes,
// never for a gap in time.
std::vector<ChatRow> makeChatRows(
    const std::vector<Store::ZibboMessage>& messages, Support::Date now, const Support::Calendar& calendar);

// The day label of a message created at `date` as the first of its day.
std::string dayLabel(Support::Date date, Support::Date now, const Support::Calendar& calendar);
// "9:05 PM": the 12-hour clock without a leading zero, English markers.
std::string timeLabel(Support::Date date, const Support::Calendar& calendar);
// "03 Mar": the day with two digits and the English month.
std::string sourceDateLabel(Support::Date date, const Support::Calendar& calendar);
// The source's title without surrounding spaces (line breaks are kept); "Untitled" when nothing
// is left.
std::string sourceTitle(const Store::ZibboSource& source);

// The reply text the engine stores when the model could not be reached: drawn as an error and
// never revealed.
inline constexpr const char* unreachableReplyText = "Couldn't reach the model — try again.";

} // namespace CorvelleUI::ZibboChatRows
