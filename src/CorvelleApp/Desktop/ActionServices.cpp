#include "CorvelleApp/Desktop/ActionServices.h"

namespace CorvelleApp {

ScheduleResult MockCalendarWriter::schedule(const EventDraft& draft, const std::optional<std::string>& organizer)
{
    const std::lock_guard lock(mutex_);
    scheduled_.push_back({ draft, organizer });
    return result_;
}

std::vector<MockCalendarWriter::Call> MockCalendarWriter::scheduled() const
{
    const std::lock_guard lock(mutex_);
    return scheduled_;
}

void MockCalendarWriter::setResult(ScheduleResult result)
{
    const std::lock_guard lock(mutex_);
    result_ = std::move(result);
}

ComposeResult MockEmailComposer::compose(const EmailDraft& draft, const std::optional<std::string>& selfEmail)
{
    const std::lock_guard lock(mutex_);
    composed_.push_back({ draft, selfEmail });
    return result_;
}

std::vector<MockEmailComposer::Call> MockEmailComposer::composed() const
{
    const std::lock_guard lock(mutex_);
    return composed_;
}

void MockEmailComposer::setResult(ComposeResult result)
{
    const std::lock_guard lock(mutex_);
    result_ = std::move(result);
}

} // namespace CorvelleApp
