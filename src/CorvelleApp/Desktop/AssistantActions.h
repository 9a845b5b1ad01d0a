#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CorvelleApp/Desktop/ActionDrafts.h"

namespace Support {
class AsyncFlow;
class Executor;
class MainQueue;
} // namespace Support

namespace CorvelleApp {

class CalendarConsent;
class CalendarWriting;
class EmailComposing;

// What the assistant's view model calls when the user commits an e-mail or an event draft: the
// draft goes to the user's mail client or calendar application. The handler programs take a
// moment, so the work runs on the executor and `done` comes back on the UI thread with whether
// it went through (an error is never reported further). Built and called on the UI thread.
class AssistantActions {
public:
    struct Dependencies {
        std::shared_ptr<CalendarWriting> calendar;
        std::shared_ptr<EmailComposing> mail;
        // Null when there is none: the event is written without asking.
        std::shared_ptr<CalendarConsent> consent;
        // The signed-in user's address as stored ("zibbo.user.email"); empty counts as none.
        std::function<std::string()> storedUserEmail;
        std::shared_ptr<Support::Executor> executor;
        std::shared_ptr<Support::MainQueue> mainQueue;
    };

    explicit AssistantActions(Dependencies dependencies);

    // The signed-in user's address, none when empty.
    std::optional<std::string> signedInEmail() const;

    // Opens the draft in the mail client with the signed-in address for "me"; the address the
    // view model passes is not used (the store's is read now).
    void composeAssistantEmail(
        const EmailDraft& draft, const std::optional<std::string>& viewModelEmail, std::function<void(bool)> done);
    // Asks for calendar access once per launch (without waiting), then writes the event with the
    // signed-in address as organizer.
    void scheduleAssistantEvent(const EventDraft& draft, std::function<void(bool)> done);

private:
    Support::AsyncFlow flow() const;

    Dependencies dependencies_;
};

} // namespace CorvelleApp
