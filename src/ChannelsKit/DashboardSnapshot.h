#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Support/Json.h"

namespace ChannelsKit {

// The figures of a channel's dashboard, as "rpc/channel_dashboard" answers them. Read
// leniently: a count may come as an integer, a floating-point number or a text; a field that
// cannot be read takes a neutral value; only a reply that is not a JSON object fails.
struct DashboardSnapshot {
    struct WeeklyPoint {
        std::string week;
        std::int64_t count = 0;
        bool operator==(const WeeklyPoint&) const = default;
    };
    struct TypeCount {
        std::string type = "Other";
        std::int64_t count = 0;
        bool operator==(const TypeCount&) const = default;
    };
    struct PersonMetric {
        std::string userID;
        std::int64_t open = 0;
        std::int64_t done = 0;
        std::int64_t overdue = 0;
        bool operator==(const PersonMetric&) const = default;
    };

    std::int64_t meetingsTotal = 0;
    std::vector<WeeklyPoint> meetingsWeekly;
    std::vector<TypeCount> meetingsByType;
    std::int64_t sidesShared = 0;
    double hoursTranscribed = 0;
    double timeSavedHours = 0;
    std::int64_t tasksOpen = 0;
    std::int64_t tasksDone = 0;
    std::int64_t tasksOverdue = 0;
    std::int64_t tasksBornFromCalls = 0;
    std::int64_t tasksDoneFromCalls = 0;
    std::vector<PersonMetric> perPerson;
    std::string scope = "all";

    bool operator==(const DashboardSnapshot&) const = default;
};

// The lenient readers, for one value (none for a missing key): an integer as it is; a finite
// floating-point number within ±9.2e18 truncated toward zero; a text that is wholly a decimal
// integer (an optional sign, digits) or wholly a floating-point number, read locale-free; else 0.
std::int64_t decodeLenientInt(const Support::Json::json* value);
double decodeLenientDouble(const Support::Json::json* value);

void to_json(Support::Json::json& out, const DashboardSnapshot::WeeklyPoint& point);
void from_json(const Support::Json::json& in, DashboardSnapshot::WeeklyPoint& point);
void to_json(Support::Json::json& out, const DashboardSnapshot::TypeCount& count);
void from_json(const Support::Json::json& in, DashboardSnapshot::TypeCount& count);
void to_json(Support::Json::json& out, const DashboardSnapshot::PersonMetric& metric);
void from_json(const Support::Json::json& in, DashboardSnapshot::PersonMetric& metric);
void to_json(Support::Json::json& out, const DashboardSnapshot& snapshot);
// Throws Support::Json::DecodeError only when `in` is not an object.
void from_json(const Support::Json::json& in, DashboardSnapshot& snapshot);

} // namespace ChannelsKit
