#include "CorvelleApp/Desktop/AssistantActions.h"

#include "CorvelleApp/Desktop/ActionServices.h"
#include "CorvelleApp/Desktop/CalendarConsent.h"
#include "Support/AsyncFlow.h"

namespace CorvelleApp {

AssistantActions::AssistantActions(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
{
}

namespace {

// The caller's answer, which may be empty.
std::function<void(bool)> assistantActionsAnswer(std::function<void(bool)> done)
{
    return [done = std::move(done)](bool went) {
        if (done) {
            done(went);
        }
    };
}

} // namespace

Support::AsyncFlow AssistantActions::flow() const
{
    return Support::AsyncFlow(dependencies_.executor, dependencies_.mainQueue);
}

std::optional<std::string> AssistantActions::signedInEmail() const
{
    std::string email = dependencies_.storedUserEmail ? dependencies_.storedUserEmail() : std::string();
    if (email.empty()) {
        return std::nullopt;
    }
    return email;
}

void AssistantActions::composeAssistantEmail(
    const EmailDraft& draft, const std::optional<std::string>&, std::function<void(bool)> done)
{
    flow().run(
        [mail = dependencies_.mail, draft, selfEmail = signedInEmail()](std::stop_token) {
            return mail && !mail->compose(draft, selfEmail).has_value();
        },
        assistantActionsAnswer(std::move(done)));
}

void AssistantActions::scheduleAssistantEvent(const EventDraft& draft, std::function<void(bool)> done)
{
    if (dependencies_.consent) {
        dependencies_.consent->requestOnce();
    }
    flow().run(
        [calendar = dependencies_.calendar, draft, organizer = signedInEmail()](std::stop_token) {
            return calendar && std::holds_alternative<std::string>(calendar->schedule(draft, organizer));
        },
        assistantActionsAnswer(std::move(done)));
}

} // namespace CorvelleApp
