#include "CorvelleUI/Assistant/ZibboChatRows.h"

#include <fmt/format.h>

#include "Support/Text.h"
#include "ZibboCore/EnglishDates.h"

namespace CorvelleUI::ZibboChatRows {

const char* toString(Spacing spacing)
{
    switch (spacing) {
    case Spacing::first:
        return "first";
    case Spacing::grouped:
        return "grouped";
    case Spacing::senderChange:
        return "senderChange";
    }
    return "first";
}

std::string dayLabel(Support::Date date, Support::Date now, const Support::Calendar& calendar)
{
    const int days = calendar.daysBetween(date, now);
    if (days == 0) {
        return "Today";
    }
    if (days == 1) {
        return "Yesterday";
    }
    const auto fields = calendar.fields(date);
    return fmt::format("{} {}", fields.day, ZibboCore::EnglishDates::monthAbbreviation(fields.month));
}

std::vector<ChatRow> makeChatRows(
    const std::vector<Store::ZibboMessage>& messages, Support::Date now, const Support::Calendar& calendar)
{
    std::vector<ChatRow> rows;
    rows.reserve(messages.size());
    const Store::ZibboMessage* previous = nullptr;
    for (const auto& message : messages) {
        ChatRow row { .message = message };
        const bool newDay = previous == nullptr || calendar.daysBetween(previous->createdAt, message.createdAt) != 0;
        if (previous == nullptr) {
            row.spacing = Spacing::first;
        } else if (newDay || previous->role != message.role) {
            row.spacing = Spacing::senderChange;
        } else {
            row.spacing = Spacing::grouped;
        }
        row.isFirstOfRun = row.spacing != Spacing::grouped;
        if (newDay) {
            row.dayLabel = dayLabel(message.createdAt, now, calendar);
        }
        rows.push_back(std::move(row));
        previous = &message;
    }
    return rows;
}

std::string timeLabel(Support::Date date, const Support::Calendar& calendar)
{
    const auto fields = calendar.fields(date);
    const unsigned hour = fields.hour % 12 == 0 ? 12 : fields.hour % 12;
    return fmt::format("{}:{:02} {}", hour, fields.minute, fields.hour < 12 ? "AM" : "PM");
}

std::string sourceDateLabel(Support::Date date, const Support::Calendar& calendar)
{
    const auto fields = calendar.fields(date);
    return fmt::format("{:02} {}", fields.day, ZibboCore::EnglishDates::monthAbbreviation(fields.month));
}

std::string sourceTitle(const Store::ZibboSource& source)
{
    const auto title = Support::Text::trimmed(source.title.value_or(""), Support::Text::WhitespaceSet::spacesAndTabs);
    return title.empty() ? std::string("Untitled") : title;
}

} // namespace CorvelleUI::ZibboChatRows
