// The backend profile's reply for the first-run tour: any body decodes to a state or to nothing
// without crashing, a decoded state written back as a row decodes to itself, and every use-case
// text maps to one of the three uses.

#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "CorvelleApp/Onboarding/OnboardingProfileClient.h"
#include "FuzzCheck.h"

namespace {

using CorvelleApp::OnboardingProfileClient;

const char* onboardingFuzzUseCaseText(OnboardingProfileClient::UseCase useCase)
{
    switch (useCase) {
    case OnboardingProfileClient::UseCase::calls:
        return "calls";
    case OnboardingProfileClient::UseCase::both:
        return "both";
    case OnboardingProfileClient::UseCase::dictation:
        break;
    }
    return "dictation";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string body(Fuzz::bytes(data, size));
    if (const auto state = OnboardingProfileClient::decodeRow(body)) {
        const nlohmann::json row = nlohmann::json::array({ {
            { "onboarding_done", state->done },
            { "qualification", { { "use_case", onboardingFuzzUseCaseText(state->useCase) } } },
        } });
        Fuzz::check(OnboardingProfileClient::decodeRow(row.dump()) == state, "a profile state that does not survive its row");
    }
    const auto useCase = OnboardingProfileClient::profileUseCase(body);
    Fuzz::check(useCase == OnboardingProfileClient::UseCase::dictation || useCase == OnboardingProfileClient::UseCase::calls
            || useCase == OnboardingProfileClient::UseCase::both,
        "a use case outside the three");
    return 0;
}
