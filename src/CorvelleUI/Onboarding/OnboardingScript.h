#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "CorvelleUI/Onboarding/OnboardingUseCase.h"

namespace CorvelleUI {

enum class OnboardingStep { materialize, permissions, partyTrick, naming, firstCall };
enum class OnboardingPermissionKind { mic, screen, accessibility };
enum class OnboardingPermissionState { pending, granted, denied };

// The tour's script: the steps of each use, the names of its values, and its fixed texts with
// this desktop's words. Pure; any thread.
struct OnboardingScript {
    using UseCase = OnboardingUseCase;
    using Step = OnboardingStep;
    using PermissionKind = OnboardingPermissionKind;
    using PermissionState = OnboardingPermissionState;

    static constexpr std::array<Step, 5> allSteps { Step::materialize, Step::permissions, Step::partyTrick,
        Step::naming, Step::firstCall };
    static constexpr std::array<PermissionKind, 3> allPermissionKinds { PermissionKind::mic, PermissionKind::screen,
        PermissionKind::accessibility };

    static std::string toString(UseCase useCase);
    static std::string toString(Step step);
    static std::string toString(PermissionKind kind);
    static std::string toString(PermissionState state);
    static std::optional<UseCase> useCaseFromString(const std::string& raw);
    static std::optional<Step> stepFromString(const std::string& raw);
    static std::optional<PermissionKind> permissionKindFromString(const std::string& raw);

    // The fixed texts.
    static const char* const greeting;
    static const char* const greetingTail;
    static const char* const showMeAroundTitle;
    static const char* const permissionsIntro;
    static const char* const allowTitle;
    static const char* const grantedTitle;
    static const char* const continueTitle;
    static const char* const partyTrickDone;
    static const char* const namingPrompt;
    static const char* const nameButtonTitle;
    static const char* const firstCallLine;
    static const char* const gotItTitle;
    static const char* const skipTitle;
    static const std::vector<std::string>& placeholderNames();
    static std::string permissionTitle(PermissionKind kind);
    static std::string permissionReason(PermissionKind kind);
    static std::string permissionDenied(PermissionKind kind);
    // "Hold right Super. Say anything. Watch."
    static std::string partyTrickPromptFor(const std::string& talkKeyName);
    // The steps of a tour for a declared use.
    static std::vector<Step> sequenceFor(UseCase useCase);
};

} // namespace CorvelleUI
