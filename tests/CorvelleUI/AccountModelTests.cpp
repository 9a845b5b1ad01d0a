#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CorvelleUI/Hub/AccountModel.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

namespace {

using CorvelleUI::AccountAuthOutcome;
using CorvelleUI::AccountModel;
using Phase = AccountModel::Phase;

// A model over recording closures: the executor runs them in line, the main queue waits for
// `drain`, so a test sees the model while a request is under way and after it came back.
struct ModelFixture {
    struct Call {
        std::string action;
        std::string email;
        std::string password;
        bool busyDuringCall = false;
    };

    explicit ModelFixture(std::optional<std::string> restoredEmail = std::nullopt)
    {
        AccountModel::Actions actions;
        actions.signIn = [this](const std::string& email, const std::string& password) {
            calls.push_back({ "signIn", email, password, model->isBusy() });
            return outcome;
        };
        actions.createAccount = [this](const std::string& email, const std::string& password) {
            calls.push_back({ "createAccount", email, password, model->isBusy() });
            return outcome;
        };
        actions.signOut = [this] { calls.push_back({ "signOut", {}, {}, model->isBusy() }); };
        actions.recover = [this](const std::string& email) {
            calls.push_back({ "recover", email, {}, model->isBusy() });
            return recoverAnswer;
        };
        actions.validate = [this] {
            calls.push_back({ "validate", {}, {}, model->isBusy() });
            return validateAnswer;
        };
        actions.googleSignIn = [this] {
            calls.push_back({ "google", {}, {}, model->isGoogleSigningIn() });
            return outcome;
        };
        model = AccountModel::create(
            std::move(restoredEmail), std::move(actions), std::make_shared<Support::InlineExecutor>(), mainQueue);
    }

    std::shared_ptr<Support::ManualMainQueue> mainQueue = std::make_shared<Support::ManualMainQueue>();
    std::shared_ptr<AccountModel> model;
    std::vector<Call> calls;
    AccountAuthOutcome outcome = AccountAuthOutcome::signedIn("ada@example.com");
    std::optional<std::string> recoverAnswer;
    std::optional<std::string> validateAnswer;
};

TEST(AccountModel, StartsSignedInWithTheRestoredEmailAndSignedOutWithoutOne)
{
    ModelFixture restored("ada@example.com");
    EXPECT_EQ(restored.model->phase(), Phase::signedIn("ada@example.com"));
    EXPECT_EQ(restored.model->signedInEmail(), "ada@example.com");
    ModelFixture fresh;
    EXPECT_FALSE(fresh.model->isSignedIn());
    EXPECT_EQ(fresh.model->signedInEmail(), std::nullopt);
    EXPECT_FALSE(fresh.model->isBusy());
    EXPECT_EQ(fresh.model->errorMessage(), std::nullopt);
}

TEST(AccountModel, SignsInWithTheTrimmedEmailAndThePasswordExactlyAsTyped)
{
    struct Case {
        std::string email;
        std::string password;
        std::string sentEmail;
    };
    for (const auto& c : std::vector<Case> { { "  ada@example.com\n", "x", "ada@example.com" },
             { "\u00a0ada@example.com\t", "   ", "ada@example.com" } }) {
        ModelFixture fixture;
        fixture.model->setEmailDraft(c.email);
        fixture.model->setPasswordDraft(c.password);
        fixture.model->signIn();
        ASSERT_EQ(fixture.calls.size(), 1u) << c.email;
        EXPECT_EQ(fixture.calls[0].email, c.sentEmail);
        EXPECT_EQ(fixture.calls[0].password, c.password);
        EXPECT_TRUE(fixture.calls[0].busyDuringCall);
        EXPECT_TRUE(fixture.model->isBusy()) << "the outcome is applied on the main queue";
        fixture.mainQueue->drain();
        EXPECT_FALSE(fixture.model->isBusy());
        EXPECT_EQ(fixture.model->phase(), Phase::signedIn("ada@example.com"));
        EXPECT_EQ(fixture.model->passwordDraft(), "");
        EXPECT_EQ(fixture.model->emailDraft(), c.email) << "the runner never changes the e-mail field";
    }
}

TEST(AccountModel, AnswersAnEmptyFieldItselfWithoutCallingTheBackend)
{
    struct Case {
        std::string email;
        std::string password;
        bool createAccount;
    };
    for (const auto& c : std::vector<Case> { { "   ", "secret", false }, { "ada@example.com", "", false },
             { " \n", "secret", true }, { "ada@example.com", "", true } }) {
        ModelFixture fixture;
        fixture.model->setEmailDraft(c.email);
        fixture.model->setPasswordDraft(c.password);
        c.createAccount ? fixture.model->createAccount() : fixture.model->signIn();
        fixture.mainQueue->drain();
        EXPECT_TRUE(fixture.calls.empty());
        EXPECT_EQ(fixture.model->errorMessage(), "Enter your email and password.");
        EXPECT_EQ(fixture.model->notice(), std::nullopt);
        EXPECT_FALSE(fixture.model->isBusy());
    }
}

TEST(AccountModel, ShowsAConfirmationAsANoticeAndAFailureAsTheErrorLine)
{
    ModelFixture confirming;
    confirming.outcome = AccountAuthOutcome::needsConfirmation("We sent a confirmation link to ada@example.com.");
    confirming.model->setEmailDraft("ada@example.com");
    confirming.model->setPasswordDraft("secret");
    confirming.model->createAccount();
    confirming.mainQueue->drain();
    EXPECT_EQ(confirming.calls.at(0).action, "createAccount");
    EXPECT_EQ(confirming.model->notice(), "We sent a confirmation link to ada@example.com.");
    EXPECT_EQ(confirming.model->errorMessage(), std::nullopt);
    EXPECT_EQ(confirming.model->passwordDraft(), "");
    EXPECT_FALSE(confirming.model->isSignedIn());
    EXPECT_FALSE(confirming.model->isBusy());

    ModelFixture failing;
    failing.outcome = AccountAuthOutcome::failed("Wrong email or password.");
    failing.model->setEmailDraft("ada@example.com");
    failing.model->setPasswordDraft("secret");
    failing.model->signIn();
    failing.mainQueue->drain();
    EXPECT_EQ(failing.model->errorMessage(), "Wrong email or password.");
    EXPECT_EQ(failing.model->passwordDraft(), "secret");
    EXPECT_FALSE(failing.model->isSignedIn());
}

TEST(AccountModel, AsksForAResetLinkAndSaysWhatCameOfIt)
{
    struct Case {
        std::string email;
        std::optional<std::string> answer;
        std::optional<std::string> error;
        std::optional<std::string> notice;
        bool called;
    };
    for (const auto& c : std::vector<Case> {
             { " ada@example.com ", std::nullopt, std::nullopt, "Check your email for a reset link.", true },
             { "ada@example.com", "", std::nullopt, "Check your email for a reset link.", true },
             { "ada@example.com", "Can't reach the server — check your internet.",
                 "Can't reach the server — check your internet.", std::nullopt, true },
             { "  ", std::nullopt, "Enter your email.", std::nullopt, false } }) {
        ModelFixture fixture;
        fixture.recoverAnswer = c.answer;
        fixture.model->setEmailDraft(c.email);
        fixture.model->setPasswordDraft("kept");
        fixture.model->sendPasswordReset();
        fixture.mainQueue->drain();
        EXPECT_EQ(!fixture.calls.empty(), c.called);
        if (c.called) {
            EXPECT_EQ(fixture.calls[0].email, "ada@example.com");
        }
        EXPECT_EQ(fixture.model->errorMessage(), c.error);
        EXPECT_EQ(fixture.model->notice(), c.notice);
        EXPECT_EQ(fixture.model->passwordDraft(), "kept");
        EXPECT_FALSE(fixture.model->isBusy());
    }
}

TEST(AccountModel, ValidatesOnlyARestoredSessionAndSignsOutWhenItIsGone)
{
    ModelFixture signedOut;
    signedOut.model->validateSession();
    signedOut.mainQueue->drain();
    EXPECT_TRUE(signedOut.calls.empty());

    ModelFixture renamed("ada@example.com");
    renamed.validateAnswer = "ada@new.example.com";
    renamed.model->validateSession();
    renamed.mainQueue->drain();
    EXPECT_EQ(renamed.model->phase(), Phase::signedIn("ada@new.example.com"));

    ModelFixture gone("ada@example.com");
    gone.model->setEmailDraft("typed");
    gone.model->validateSession();
    gone.mainQueue->drain();
    EXPECT_FALSE(gone.model->isSignedIn());
    EXPECT_EQ(gone.model->emailDraft(), "typed") << "only the phase changes";
}

TEST(AccountModel, PublishesThePhaseAtOnceAndThenOnlyItsChanges)
{
    ModelFixture fixture("ada@example.com");
    std::vector<Phase> seen;
    auto subscription
        = fixture.model->phasePublisher().subscribe([&seen](const Phase& phase) { seen.push_back(phase); });
    int qtSignals = 0;
    QObject::connect(fixture.model.get(), &AccountModel::phaseChanged, [&qtSignals] { ++qtSignals; });
    fixture.validateAnswer = "ada@example.com";
    fixture.model->validateSession();
    fixture.mainQueue->drain();
    fixture.model->markSignedIn("ada@example.com");
    fixture.model->markSignedOut();
    fixture.model->markSignedOut();
    fixture.model->markSignedIn("bob@example.com");
    EXPECT_EQ(seen,
        (std::vector<Phase> {
            Phase::signedIn("ada@example.com"), Phase::signedOut(), Phase::signedIn("bob@example.com") }));
    EXPECT_EQ(qtSignals, 2);
}

TEST(AccountModel, SignsInWithGoogleOnceAtATime)
{
    ModelFixture fixture;
    fixture.model->setEmailDraft("ada@example.com");
    fixture.model->setPasswordDraft("secret");
    fixture.model->signIn();
    ASSERT_TRUE(fixture.model->isBusy());
    fixture.model->signInWithGoogle();
    EXPECT_FALSE(fixture.model->isGoogleSigningIn());
    EXPECT_EQ(fixture.calls.size(), 1u) << "nothing was called while busy";
    fixture.mainQueue->drain();

    fixture.model->markSignedOut();
    fixture.outcome = AccountAuthOutcome::failed("Google sign-in didn't complete.");
    fixture.model->signInWithGoogle();
    EXPECT_TRUE(fixture.calls.back().busyDuringCall) << "the Google flag is up while the flow runs";
    EXPECT_TRUE(fixture.model->isBusy());
    fixture.mainQueue->drain();
    EXPECT_FALSE(fixture.model->isGoogleSigningIn());
    EXPECT_FALSE(fixture.model->isBusy());
    EXPECT_EQ(fixture.model->errorMessage(), "Google sign-in didn't complete.");
}

TEST(AccountModel, OffersGoogleOnlyWhereItIsSetUp)
{
    ModelFixture withGoogle;
    EXPECT_TRUE(withGoogle.model->offersGoogleSignIn());
    AccountModel::Actions none;
    none.signIn = [](const std::string&, const std::string&) { return AccountAuthOutcome::failed("no"); };
    const auto without = AccountModel::create(
        std::nullopt, std::move(none), std::make_shared<Support::InlineExecutor>(), withGoogle.mainQueue);
    EXPECT_FALSE(without->offersGoogleSignIn());
    without->signInWithGoogle();
    EXPECT_FALSE(without->isGoogleSigningIn()) << "asked anyway, it does nothing";
    EXPECT_FALSE(without->isBusy());
    withGoogle.mainQueue->drain();
    EXPECT_EQ(without->errorMessage(), std::nullopt);
}

TEST(AccountModel, SigningOutClearsTheFieldsAndLinesWhateverShowed)
{
    ModelFixture fixture("ada@example.com");
    fixture.outcome = AccountAuthOutcome::failed("Wrong email or password.");
    fixture.model->setEmailDraft("ada@example.com");
    fixture.model->setPasswordDraft("secret");
    fixture.model->signIn();
    fixture.mainQueue->drain();
    ASSERT_TRUE(fixture.model->errorMessage());
    fixture.model->signOut();
    EXPECT_TRUE(fixture.calls.back().busyDuringCall);
    fixture.mainQueue->drain();
    EXPECT_FALSE(fixture.model->isSignedIn());
    EXPECT_EQ(fixture.model->emailDraft(), "");
    EXPECT_EQ(fixture.model->passwordDraft(), "");
    EXPECT_EQ(fixture.model->errorMessage(), std::nullopt);
    EXPECT_EQ(fixture.model->notice(), std::nullopt);
    EXPECT_FALSE(fixture.model->isBusy());
}

TEST(AccountModel, MarkingSignedInClearsTheLinesAndThePasswordButKeepsTheEmailField)
{
    ModelFixture fixture;
    fixture.model->setEmailDraft("typed@example.com");
    fixture.model->setPasswordDraft("secret");
    fixture.model->sendPasswordReset();
    fixture.mainQueue->drain();
    ASSERT_TRUE(fixture.model->notice());
    fixture.model->markSignedIn("ada@example.com");
    EXPECT_EQ(fixture.model->phase(), Phase::signedIn("ada@example.com"));
    EXPECT_EQ(fixture.model->emailDraft(), "typed@example.com");
    EXPECT_EQ(fixture.model->passwordDraft(), "");
    EXPECT_EQ(fixture.model->notice(), std::nullopt);
}

} // namespace
