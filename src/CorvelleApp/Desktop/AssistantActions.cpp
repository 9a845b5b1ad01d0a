#include "CorvelleApp/Desktop/AssistantActions.h"

#include "CorvelleApp/Desktop/ActionServices.h"
#include "CorvelleApp/Desktop/CalendarConsent.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

namespace CorvelleApp {

AssistantActions::AssistantActions(Dependencies dependencies)
    : dependencies_(std::move(dependencies))
{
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
    dependencies_.executor->spawn([mail = dependencies_.mail, mainQueue = dependencies_.mainQueue, draft,
                                      selfEmail = signedInEmail(), done = std::move(done)](std::stop_token) mutable {
        const bool sent = mail && !mail->compose(draft, selfEmail).has_value();
        mainQueue->post([done = std::move(done), sent] {
            if (done) {
                done(sent);
            }
        });
    });
}

void AssistantActions::scheduleAssistantEvent(const EventDraft& draft, std::function<void(bool)> done)
{
    if (dependencies_.consent) {
        dependencies_.consent->requestOnce();
    }
    dependencies_.executor->spawn([calendar = dependencies_.calendar, mainQueue = dependencies_.mainQueue, draft,
                                      organizer = signedInEmail(), done = std::move(done)](std::stop_token) mutable {
        const bool scheduled = calendar && std::holds_alternative<std::string>(calendar->schedule(draft, organizer));
        mainQueue->post([done = std::move(done), scheduled] {
            if (done) {
                done(scheduled);
            }
        });
    });
}

} // namespace CorvelleApp
