#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "CorvelleApp/Desktop/ActionDrafts.h"

namespace CorvelleApp {

// Why a calendar or mail action did not go through. `message` is a sentence for people, only for
// `failed`.
struct ActionError {
    enum class Kind {
        failed,
        // No calendar application is registered to take the event.
        permissionDenied,
        // Neither the mail client nor a mailto address could be opened.
        noMailClient,
        // The event draft has no start.
        invalidTime,
    };
    Kind kind = Kind::failed;
    std::string message;

    bool operator==(const ActionError&) const = default;
};

// A scheduled event's reference ("ics:<file name>" for an invite, else the draft's id), or why not.
using ScheduleResult = std::variant<std::string, ActionError>;
// Nothing when the draft reached the mail client.
using ComposeResult = std::optional<ActionError>;

// Puts an event into the user's calendar. Blocks until the calendar has the event or the attempt
// failed: call it off the UI thread.
class CalendarWriting {
public:
    virtual ~CalendarWriting() = default;
    virtual ScheduleResult schedule(const EventDraft& draft, const std::optional<std::string>& organizer) = 0;
};

// Opens a drafted e-mail in the user's mail client. Blocks: call it off the UI thread.
class EmailComposing {
public:
    virtual ~EmailComposing() = default;
    virtual ComposeResult compose(const EmailDraft& draft, const std::optional<std::string>& selfEmail) = 0;
};

// Records every call and answers `result`. Any thread.
class MockCalendarWriter final : public CalendarWriting {
public:
    struct Call {
        EventDraft draft;
        std::optional<std::string> organizer;
        bool operator==(const Call&) const = default;
    };

    ScheduleResult schedule(const EventDraft& draft, const std::optional<std::string>& organizer) override;

    std::vector<Call> scheduled() const;
    void setResult(ScheduleResult result);

private:
    mutable std::mutex mutex_;
    std::vector<Call> scheduled_;
    ScheduleResult result_ = std::string("mock");
};

class MockEmailComposer final : public EmailComposing {
public:
    struct Call {
        EmailDraft draft;
        std::optional<std::string> selfEmail;
        bool operator==(const Call&) const = default;
    };

    ComposeResult compose(const EmailDraft& draft, const std::optional<std::string>& selfEmail) override;

    std::vector<Call> composed() const;
    void setResult(ComposeResult result);

private:
    mutable std::mutex mutex_;
    std::vector<Call> composed_;
    ComposeResult result_;
};

} // namespace CorvelleApp
