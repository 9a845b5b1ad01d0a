#include "ChannelsKit/DashboardSnapshot.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace ChannelsKit {

using Support::Json::json;

namespace {

const json* member(const json& in, const char* key)
{
    const auto found = in.find(key);
    return found == in.end() ? nullptr : &*found;
}

void requireObject(const json& in)
{
    if (!in.is_object())
        throw Support::Json::DecodeError("not a JSON object");
}

std::int64_t truncated(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 9.2e18)
        return 0;
    return static_cast<std::int64_t>(std::trunc(value));
}

// from_chars refuses a leading "+", so it is taken off first (one only: "+-1" stays refused).
std::string_view withoutPlus(std::string_view text)
{
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-'))
            return {};
    }
    return text;
}

template <class T> std::optional<T> wholeNumber(std::string_view text)
{
    text = withoutPlus(text);
    if (text.empty())
        return std::nullopt;
    T value {};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string textOr(const json* value, const char* fallback)
{
    return value != nullptr && value->is_string() ? value->get<std::string>() : std::string(fallback);
}

template <class T> std::vector<T> lenientList(const json& in, const char* key)
{
    const json* value = member(in, key);
    if (value == nullptr || !value->is_array())
        return {};
    std::vector<T> list;
    for (const auto& element : *value) {
        if (!element.is_object())
            return {};
        list.push_back(element.get<T>());
    }
    return list;
}

} // namespace

std::int64_t decodeLenientInt(const json* value)
{
    if (value == nullptr)
        return 0;
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        return number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
            ? static_cast<std::int64_t>(number)
            : truncated(static_cast<double>(number));
    }
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    if (value->is_number_float())
        return truncated(value->get<double>());
    if (value->is_string()) {
        const auto& text = value->get_ref<const std::string&>();
        if (const auto integer = wholeNumber<std::int64_t>(text))
            return *integer;
        if (const auto real = wholeNumber<double>(text))
            return truncated(*real);
    }
    return 0;
}

double decodeLenientDouble(const json* value)
{
    if (value == nullptr)
        return 0;
    if (value->is_number())
        return value->get<double>();
    if (value->is_string()) {
        // "nan" and "inf" read as numbers but could never be written back as JSON.
        const auto real = wholeNumber<double>(value->get_ref<const std::string&>());
        return real && std::isfinite(*real) ? *real : 0;
    }
    return 0;
}

void to_json(json& out, const DashboardSnapshot::WeeklyPoint& point)
{
    out = json::object();
    out["week"] = point.week;
    out["count"] = point.count;
}

void from_json(const json& in, DashboardSnapshot::WeeklyPoint& point)
{
    requireObject(in);
    point.week = textOr(member(in, "week"), "");
    point.count = decodeLenientInt(member(in, "count"));
}

void to_json(json& out, const DashboardSnapshot::TypeCount& count)
{
    out = json::object();
    out["type"] = count.type;
    out["count"] = count.count;
}

void from_json(const json& in, DashboardSnapshot::TypeCount& count)
{
    requireObject(in);
    count.type = textOr(member(in, "type"), "Other");
    count.count = decodeLenientInt(member(in, "count"));
}

void to_json(json& out, const DashboardSnapshot::PersonMetric& metric)
{
    out = json::object();
    out["user_id"] = metric.userID;
    out["open"] = metric.open;
    out["done"] = metric.done;
    out["overdue"] = metric.overdue;
}

void from_json(const json& in, DashboardSnapshot::PersonMetric& metric)
{
    requireObject(in);
    metric.userID = textOr(member(in, "user_id"), "");
    metric.open = decodeLenientInt(member(in, "open"));
    metric.done = decodeLenientInt(member(in, "done"));
    metric.overdue = decodeLenientInt(member(in, "overdue"));
}

void to_json(json& out, const DashboardSnapshot& snapshot)
{
    out = json::object();
    out["meetings_total"] = snapshot.meetingsTotal;
    out["meetings_weekly"] = snapshot.meetingsWeekly;
    out["meetings_by_type"] = snapshot.meetingsByType;
    out["sides_shared"] = snapshot.sidesShared;
    out["hours_transcribed"] = snapshot.hoursTranscribed;
    out["time_saved_hours"] = snapshot.timeSavedHours;
    out["tasks_open"] = snapshot.tasksOpen;
    out["tasks_done"] = snapshot.tasksDone;
    out["tasks_overdue"] = snapshot.tasksOverdue;
    out["tasks_born_from_calls"] = snapshot.tasksBornFromCalls;
    out["tasks_done_from_calls"] = snapshot.tasksDoneFromCalls;
    out["per_person"] = snapshot.perPerson;
    out["scope"] = snapshot.scope;
}

void from_json(const json& in, DashboardSnapshot& snapshot)
{
    requireObject(in);
    snapshot.meetingsTotal = decodeLenientInt(member(in, "meetings_total"));
    snapshot.meetingsWeekly = lenientList<DashboardSnapshot::WeeklyPoint>(in, "meetings_weekly");
    snapshot.meetingsByType = lenientList<DashboardSnapshot::TypeCount>(in, "meetings_by_type");
    snapshot.sidesShared = decodeLenientInt(member(in, "sides_shared"));
    snapshot.hoursTranscribed = decodeLenientDouble(member(in, "hours_transcribed"));
    snapshot.timeSavedHours = decodeLenientDouble(member(in, "time_saved_hours"));
    snapshot.tasksOpen = decodeLenientInt(member(in, "tasks_open"));
    snapshot.tasksDone = decodeLenientInt(member(in, "tasks_done"));
    snapshot.tasksOverdue = decodeLenientInt(member(in, "tasks_overdue"));
    snapshot.tasksBornFromCalls = decodeLenientInt(member(in, "tasks_born_from_calls"));
    snapshot.tasksDoneFromCalls = decodeLenientInt(member(in, "tasks_done_from_calls"));
    snapshot.perPerson = lenientList<DashboardSnapshot::PersonMetric>(in, "per_person");
    snapshot.scope = textOr(member(in, "scope"), "all");
}

} // namespace ChannelsKit
