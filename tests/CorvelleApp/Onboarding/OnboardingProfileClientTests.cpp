// The onboarding profile's client over the real transport against the local fake backend, and
// its decoding and identity rules as tables.
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "AccountKit/FakeBackend.h"
#include "CorvelleApp/Onboarding/OnboardingProfileClient.h"
#include "Support/CurlHttpTransport.h"

namespace OnboardingProfileTesting {

using CorvelleApp::OnboardingProfileClient;
using ProfileState = OnboardingProfileClient::ProfileState;
using UseCase = OnboardingProfileClient::UseCase;
using ScopeChange = OnboardingProfileClient::ScopeChange;

TEST(OnboardingProfileClient, DecodesTheFirstRowOrNothing)
{
    const struct {
        const char* body;
        std::optional<ProfileState> state;
    } cases[] {
        { R"([{"onboarding_done":null}])", ProfileState { false, UseCase::dictation } },
        { R"([{"onboarding_done":true,"qualification":{"use_case":"CALLS"}}])", ProfileState { true, UseCase::calls } },
        { R"([{"onboarding_done":false,"qualification":{"use_case":"Both"}}])", ProfileState { false, UseCase::both } },
        { R"([{"qualification":{"use_case":" calls"}}])", ProfileState { false, UseCase::dictation } },
        { R"([{"qualification":null,"id":"u1","email":"a@b"}])", ProfileState { false, UseCase::dictation } },
        { R"([{"qualification":{"use_case":null}}])", ProfileState { false, UseCase::dictation } },
        { R"([{"onboarding_done":true},{"onboarding_done":false}])", ProfileState { true, UseCase::dictation } },
        { "[]", std::nullopt },
        { R"({"onboarding_done":true})", std::nullopt },
        { R"([{"onboarding_done":"true"}])", std::nullopt },
        { R"([{"onboarding_done":1}])", std::nullopt },
        { R"([{"qualification":"calls"}])", std::nullopt },
        { R"([{"qualification":{"use_case":7}}])", std::nullopt },
        { R"([{"onboarding_done":true},{"onboarding_done":"x"}])", std::nullopt },
        { R"([1])", std::nullopt },
        { "", std::nullopt },
        { "[{\"onboarding_done\":tru", std::nullopt },
    };
    for (const auto& item : cases) {
        EXPECT_EQ(OnboardingProfileClient::decodeRow(item.body), item.state) << item.body;
    }
}

TEST(OnboardingProfileClient, TheUseCaseIsLowerCasedButNotTrimmed)
{
    const struct {
        std::optional<std::string> text;
        UseCase useCase;
    } cases[] { { "calls", UseCase::calls }, { "CALLS", UseCase::calls }, { "BoTh", UseCase::both },
        { "dictation", UseCase::dictation }, { " calls", UseCase::dictation }, { "calls ", UseCase::dictation },
        { "", UseCase::dictation }, { std::nullopt, UseCase::dictation } };
    for (const auto& item : cases) {
        EXPECT_EQ(OnboardingProfileClient::profileUseCase(item.text), item.useCase) << item.text.value_or("(none)");
    }
}

TEST(OnboardingProfileClient, KeysAndIdentityRules)
{
    EXPECT_EQ(OnboardingProfileClient::onboardingDoneKey(std::nullopt), std::nullopt);
    EXPECT_EQ(OnboardingProfileClient::onboardingDoneKey(""), std::nullopt);
    EXPECT_EQ(OnboardingProfileClient::onboardingDoneKey("  \t "), std::nullopt);
    EXPECT_EQ(OnboardingProfileClient::onboardingDoneKey("u1 "), "onboarding.done.u1 ");
    EXPECT_EQ(OnboardingProfileClient::markPendingKey("u1"), "onboarding.markPending.u1");
    EXPECT_EQ(OnboardingProfileClient::markPendingKey(" "), std::nullopt);

    EXPECT_FALSE(OnboardingProfileClient::isSameUser("", ""));
    EXPECT_FALSE(OnboardingProfileClient::isSameUser(std::nullopt, std::nullopt));
    EXPECT_FALSE(OnboardingProfileClient::isSameUser("u1", std::nullopt));
    EXPECT_FALSE(OnboardingProfileClient::isSameUser("u1", "u2"));
    EXPECT_TRUE(OnboardingProfileClient::isSameUser("u1", "u1"));

    const struct {
        std::optional<std::string> owner;
        std::optional<std::string> user;
        ScopeChange change;
    } cases[] { { std::nullopt, "u1", ScopeChange::adopt }, { "", "u1", ScopeChange::adopt },
        { "u1", "u1", ScopeChange::keep }, { "u1", "u2", ScopeChange::reset },
        { "u1", std::nullopt, ScopeChange::keep }, { std::nullopt, "", ScopeChange::keep } };
    for (const auto& item : cases) {
        EXPECT_EQ(OnboardingProfileClient::accountScopeChange(item.owner, item.user), item.change)
            << item.owner.value_or("(none)") << " → " << item.user.value_or("(none)");
    }
}

// The client of one signed-in user of the fake backend.
struct ProfileFixture {
    ProfileFixture()
    {
        backend.start();
        userID = backend.addUser("ada@example.com", "pw-of-ada");
        token = nlohmann::json::parse(backend.issueSessionReply("ada@example.com")).value("access_token", "");
    }
    OnboardingProfileClient client(std::optional<std::string> presented) const
    {
        return OnboardingProfileClient(
            backend.baseURL().appendingPathComponent("rest/v1"), backend.publishableKey(),
            [presented] { return presented; },
            [curl = curl](const Support::HttpRequest& request, std::stop_token stop) {
                return curl->perform(request, stop);
            });
    }
    OnboardingProfileClient client() const { return client(token); }

    TestPeers::FakeBackend backend;
    std::shared_ptr<Support::CurlHttpTransport> curl = Support::CurlHttpTransport::create();
    std::string userID;
    std::string token;
};

TEST(OnboardingProfileClient, FetchesTheSignedInUsersProfileWithItsCredentials)
{
    ProfileFixture f;
    EXPECT_EQ(f.client().fetch(), (ProfileState { true, UseCase::dictation }));
    f.backend.setOnboardingProfile(f.userID, std::nullopt);
    EXPECT_EQ(f.client().fetch(), (ProfileState { false, UseCase::dictation }));
    f.backend.setOnboardingProfile(f.userID, false, "Calls");
    EXPECT_EQ(f.client().fetch(), (ProfileState { false, UseCase::calls }));
    f.backend.setOnboardingProfile(f.userID, true, "both");
    EXPECT_EQ(f.client().fetch(), (ProfileState { true, UseCase::both }));

    const auto requests = f.backend.requests();
    ASSERT_FALSE(requests.empty());
    const auto& last = requests.back();
    EXPECT_EQ(last.method, "GET");
    EXPECT_EQ(last.path, "/rest/v1/profiles");
    const auto target = Support::Url::parse("http://127.0.0.1" + last.target);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->queryValue("select"), "onboarding_done,qualification");
    EXPECT_EQ(last.headers.value("Authorization"), "Bearer " + f.token);
    EXPECT_EQ(last.headers.value("apikey"), f.backend.publishableKey());
    EXPECT_EQ(last.headers.value("Accept"), "application/json");
}

TEST(OnboardingProfileClient, FetchGivesNothingWhenTheProfileCannotBeKnown)
{
    ProfileFixture f;
    // No token: nothing is sent.
    const auto before = f.backend.count("/rest/v1/profiles");
    EXPECT_EQ(f.client(std::nullopt).fetch(), std::nullopt);
    EXPECT_EQ(f.backend.count("/rest/v1/profiles"), before);
    // A token the backend refuses (401).
    EXPECT_EQ(f.client("not-a-token").fetch(), std::nullopt);
    // An empty array, an object, a string flag.
    for (const char* body : { "[]", R"({"onboarding_done":true})", R"([{"onboarding_done":"yes"}])" }) {
        f.backend.replyNext("/rest/v1/profiles", { .status = 200, .body = body });
        EXPECT_EQ(f.client().fetch(), std::nullopt) << body;
    }
    // A server that went away.
    f.backend.stop();
    EXPECT_EQ(f.client().fetch(), std::nullopt);
}

TEST(OnboardingProfileClient, MarkDonePostsAnEmptyObjectAndTellsWhetherItWasAccepted)
{
    ProfileFixture f;
    f.backend.setOnboardingProfile(f.userID, false);
    EXPECT_TRUE(f.client().markDone());
    EXPECT_EQ(f.backend.onboardingDone(f.userID), true);
    EXPECT_EQ(f.backend.onboardingDoneCalls(f.userID), 1U);
    const auto requests = f.backend.requests();
    const auto& post = requests.back();
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.path, "/rest/v1/rpc/set_my_onboarding_done");
    EXPECT_EQ(post.body, "{}");
    EXPECT_EQ(post.headers.value("Content-Type"), "application/json");
    EXPECT_EQ(post.headers.value("Authorization"), "Bearer " + f.token);
    // The profile now reads done.
    EXPECT_EQ(f.client().fetch(), (ProfileState { true, UseCase::dictation }));

    f.backend.replyNext("/rest/v1/rpc/set_my_onboarding_done", { .status = 400, .body = R"({"message":"no"})" });
    EXPECT_FALSE(f.client().markDone());
    EXPECT_FALSE(f.client(std::nullopt).markDone());
    EXPECT_FALSE(f.client("not-a-token").markDone());
    f.backend.stop();
    EXPECT_FALSE(f.client().markDone());
}

TEST(OnboardingProfileClient, NeverSendsTheTokenToAPlainAddressElsewhere)
{
    bool sent = false;
    const OnboardingProfileClient client(
        *Support::Url::parse("http://profiles.example.com/rest/v1"), "key", [] { return std::optional<std::string>("t"); },
        [&sent](const Support::HttpRequest&, std::stop_token) {
            sent = true;
            return Support::HttpResponse { .status = 200, .body = "[]" };
        });
    EXPECT_EQ(client.fetch(), std::nullopt);
    EXPECT_FALSE(client.markDone());
    EXPECT_FALSE(sent);
}

} // namespace OnboardingProfileTesting
