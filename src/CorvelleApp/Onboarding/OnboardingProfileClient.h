#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "CorvelleUI/Onboarding/OnboardingUseCase.h"
#include "Support/Http.h"
#include "Support/Url.h"

namespace CorvelleApp {

// The backend profile's part of the first-run tour: whether the signed-in user finished it and
// what the user declared the program is for, and the call that marks it finished. Both requests
// block and must run off the UI thread; neither throws nor logs. Also the local flag's key and
// the small identity rules the launch check follows.
class OnboardingProfileClient {
public:
    using UseCase = CorvelleUI::OnboardingUseCase;
    // The signed-in user's access token, or none; called off the UI thread, never throws.
    using TokenProvider = std::function<std::optional<std::string>()>;

    struct ProfileState {
        bool done = false;
        UseCase useCase = UseCase::dictation;
        bool operator==(const ProfileState&) const = default;
    };

    enum class ScopeChange { keep, adopt, reset };

    // `baseURL` is the backend's REST address (…/rest/v1).
    OnboardingProfileClient(Support::Url baseURL, std::string apikey, TokenProvider token, Support::HttpTransport transport);

    // The profile's state, or none when it cannot be known (no token, a transport failure, a
    // status outside 2xx, a body that is not an array of profile rows, an empty array).
    std::optional<ProfileState> fetch(std::stop_token stop = {}) const;
    // Tells the backend the tour is finished; true when it accepted.
    bool markDone(std::stop_token stop = {}) const;

    // The first row of a profiles reply; none for anything else.
    static std::optional<ProfileState> decodeRow(std::string_view body);
    static UseCase profileUseCase(const std::optional<std::string>& useCase);
    // "onboarding.done.<user id>", or none for an absent or blank id (the id kept as given).
    static std::optional<std::string> onboardingDoneKey(const std::optional<std::string>& userID);
    // The flag of a tour finished here whose backend call has not gone through yet.
    static std::optional<std::string> markPendingKey(const std::optional<std::string>& userID);
    static bool isSameUser(const std::optional<std::string>& a, const std::optional<std::string>& b);
    static ScopeChange accountScopeChange(
        const std::optional<std::string>& storedOwner, const std::optional<std::string>& signedInUser);

    // The local key of a tour run with accounts off.
    static constexpr const char* localDoneKey = "onboarding.done.local";

private:
    Support::HttpRequest request(std::string method, Support::Url url, const std::string& token) const;

    Support::Url baseURL_;
    std::string apikey_;
    TokenProvider token_;
    Support::HttpTransport transport_;
};

} // namespace CorvelleApp
