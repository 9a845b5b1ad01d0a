#include "CorvelleUI/Onboarding/OnboardingScript.h"

namespace CorvelleUI {

const char* const OnboardingScript::greeting = "Hey. I'm Zib.";
const char* const OnboardingScript::greetingTail
    = "I live on your desktop now. Let me show you around \u2014 3 minutes, tops.";
const char* const OnboardingScript::showMeAroundTitle = "Show me around";
const char* const OnboardingScript::permissionsIntro = "Three quick keys. I'll tell you why each one matters.";
const char* const OnboardingScript::allowTitle = "Allow";
const char* const OnboardingScript::grantedTitle = "Granted";
const char* const OnboardingScript::continueTitle = "Continue";
const char* const OnboardingScript::partyTrickDone = "That's it. That's the whole app.";
const char* const OnboardingScript::namingPrompt = "One more thing. What's my name?";
const char* const OnboardingScript::nameButtonTitle = "That's my name";
const char* const OnboardingScript::firstCallLine
    = "Next call you join, I'll be there. I catch every word \u2014 and nobody sees me but you.";
const char* const OnboardingScript::gotItTitle = "Got it";
const char* const OnboardingScript::skipTitle = "Skip the tour";

std::string OnboardingScript::toString(UseCase useCase)
{
    switch (useCase) {
    case UseCase::dictation:
        return "dictation";
    case UseCase::calls:
        return "calls";
    case UseCase::both:
        return "both";
    }
    return "dictation";
}

std::string OnboardingScript::toString(Step step)
{
    switch (step) {
    case Step::materialize:
        return "materialize";
    case Step::permissions:
        return "permissions";
    case Step::partyTrick:
        return "partyTrick";
    case Step::naming:
        return "naming";
    case Step::firstCall:
        return "firstCall";
    }
    return "materialize";
}

std::string OnboardingScript::toString(PermissionKind kind)
{
    switch (kind) {
    case PermissionKind::mic:
        return "mic";
    case PermissionKind::screen:
        return "screen";
    case PermissionKind::accessibility:
        return "accessibility";
    }
    return "mic";
}

std::string OnboardingScript::toString(PermissionState state)
{
    switch (state) {
    case PermissionState::pending:
        return "pending";
    case PermissionState::granted:
        return "granted";
    case PermissionState::denied:
        return "denied";
    }
    return "pending";
}

std::optional<OnboardingUseCase> OnboardingScript::useCaseFromString(const std::string& raw)
{
    for (const auto useCase : { UseCase::dictation, UseCase::calls, UseCase::both }) {
        if (toString(useCase) == raw) {
            return useCase;
        }
    }
    return std::nullopt;
}

std::optional<OnboardingStep> OnboardingScript::stepFromString(const std::string& raw)
{
    for (const auto step : allSteps) {
        if (toString(step) == raw) {
            return step;
        }
    }
    return std::nullopt;
}

std::optional<OnboardingPermissionKind> OnboardingScript::permissionKindFromString(const std::string& raw)
{
    for (const auto kind : allPermissionKinds) {
        if (toString(kind) == raw) {
            return kind;
        }
    }
    return std::nullopt;
}

const std::vector<std::string>& OnboardingScript::placeholderNames()
{
    static const std::vector<std::string> names { "Zib", "Boo", "Nova", "Pixel", "Momo" };
    return names;
}

std::string OnboardingScript::permissionTitle(PermissionKind kind)
{
    switch (kind) {
    case PermissionKind::mic:
        return "Microphone";
    case PermissionKind::screen:
        return "System audio";
    case PermissionKind::accessibility:
        return "Accessibility";
    }
    return {};
}

std::string OnboardingScript::permissionReason(PermissionKind kind)
{
    switch (kind) {
    case PermissionKind::mic:
        return "Your voice becomes text. This is the whole trick.";
    case PermissionKind::screen:
        return "So I hear the other side of your calls, not just you.";
    case PermissionKind::accessibility:
        return "So I can type your words right where your cursor is.";
    }
    return {};
}

std::string OnboardingScript::permissionDenied(PermissionKind kind)
{
    switch (kind) {
    case PermissionKind::mic:
        return "No mic yet \u2014 check it in Sound Settings whenever you like.";
    case PermissionKind::screen:
        return "No system audio yet \u2014 I'll still catch your side.";
    case PermissionKind::accessibility:
        return "No accessibility yet \u2014 I'll still type for you, a little slower.";
    }
    return {};
}

std::string OnboardingScript::partyTrickPromptFor(const std::string& talkKeyName)
{
    return "Hold " + (talkKeyName.empty() ? std::string("right Super") : talkKeyName) + ". Say anything. Watch.";
}

std::vector<OnboardingStep> OnboardingScript::sequenceFor(UseCase useCase)
{
    if (useCase == UseCase::calls) {
        return { Step::materialize, Step::permissions, Step::firstCall, Step::naming, Step::partyTrick };
    }
    return { Step::materialize, Step::permissions, Step::partyTrick, Step::naming, Step::firstCall };
}

} // namespace CorvelleUI
