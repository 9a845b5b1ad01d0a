#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Support/Date.h"

namespace CorvelleApp {

// The assistant's proposed event and e-mail, as the desktop's calendar and mail actions take
// them. These are the shapes of the assistant's own drafts (its reply parser builds them); the
// desktop services only read them.
struct EventDraft {
    std::string id;
    std::string title;
    std::optional<Support::Date> start;
    std::optional<Support::Date> end;
    std::optional<std::int64_t> durationMinutes;
    std::string notes;
    std::vector<std::string> attendees;
    std::map<std::string, std::string> provenance;

    bool operator==(const EventDraft&) const = default;

    // The end to use: `end` when it is later than `start`; else `start` plus the duration in
    // minutes (at least one); else thirty minutes after `start`.
    static Support::Date effectiveEnd(
        Support::Date start, std::optional<Support::Date> end, std::optional<std::int64_t> durationMinutes);
};

struct EmailDraft {
    std::string id;
    // Recipients; "me" stands for the user's own address.
    std::vector<std::string> to;
    std::string subject;
    std::string body;
    std::map<std::string, std::string> provenance;

    bool operator==(const EmailDraft&) const = default;
};

} // namespace CorvelleApp
