#include "CorvelleUI/Hub/AccountModel.h"

#include "Support/Text.h"

namespace CorvelleUI {

std::string trimmedEmail(const std::string& email)
{
    return Support::Text::trimmed(email, Support::Text::WhitespaceSet::whitespaceAndNewlines);
}

std::shared_ptr<AccountModel> AccountModel::create(std::optional<std::string> restoredEmail, Actions actions,
    std::shared_ptr<Support::Executor> executor, std::shared_ptr<Support::MainQueue> mainQueue)
{
    return std::shared_ptr<AccountModel>(
        new AccountModel(std::move(restoredEmail), std::move(actions), std::move(executor), std::move(mainQueue)));
}

AccountModel::AccountModel(std::optional<std::string> restoredEmail, Actions actions,
    std::shared_ptr<Support::Executor> executor, std::shared_ptr<Support::MainQueue> mainQueue)
    : actions_(std::move(actions))
    , flow_(std::move(executor), std::move(mainQueue))
    , phase_(restoredEmail ? Phase::signedIn(*restoredEmail) : Phase::signedOut())
    , phasePublisher_(phase_)
{
}

AccountModel::~AccountModel() = default;

std::optional<std::string> AccountModel::signedInEmail() const
{
    return isSignedIn() ? std::optional<std::string>(phase_.email) : std::nullopt;
}

void AccountModel::signIn()
{
    if (trimmedEmail(emailDraft_).empty() || passwordDraft_.empty()) {
        setErrorMessage(std::string(missingCredentialsMessage));
        setNotice(std::nullopt);
        return;
    }
    // The fields are read now, on the UI thread; only the call runs on the executor.
    runAuthAction([action = actions_.signIn, email = trimmedEmail(emailDraft_), password = passwordDraft_] {
        return action(email, password);
    });
}

void AccountModel::createAccount()
{
    if (trimmedEmail(emailDraft_).empty() || passwordDraft_.empty()) {
        setErrorMessage(std::string(missingCredentialsMessage));
        setNotice(std::nullopt);
        return;
    }
    runAuthAction([action = actions_.createAccount, email = trimmedEmail(emailDraft_), password = passwordDraft_] {
        return action(email, password);
    });
}

void AccountModel::runAuthAction(std::function<AccountAuthOutcome()> request, std::function<void()> done)
{
    setErrorMessage(std::nullopt);
    setNotice(std::nullopt);
    setBusy(true);
    flow_.run(
        shared_from_this(), [request = std::move(request)](std::stop_token) { return request(); },
        [this, done = std::move(done)](AccountAuthOutcome outcome) {
            setBusy(false);
            switch (outcome.kind) {
            case AccountAuthOutcome::Kind::signedIn:
                setPhase(Phase::signedIn(outcome.text));
                setPasswordDraft({});
                break;
            case AccountAuthOutcome::Kind::needsConfirmation:
                setNotice(outcome.text);
                setPasswordDraft({});
                break;
            case AccountAuthOutcome::Kind::failed:
                setErrorMessage(outcome.text);
                break;
            }
            if (done) {
                done();
            }
        });
}

void AccountModel::signOut()
{
    setBusy(true);
    flow_.run(
        shared_from_this(), [action = actions_.signOut](std::stop_token) { action(); },
        [this] {
            setBusy(false);
            setPhase(Phase::signedOut());
            setEmailDraft({});
            setPasswordDraft({});
            setErrorMessage(std::nullopt);
            setNotice(std::nullopt);
        });
}

void AccountModel::signInWithGoogle()
{
    if (isBusy_ || !actions_.googleSignIn) {
        return;
    }
    setGoogleSigningIn(true);
    runAuthAction([action = actions_.googleSignIn] { return action(); }, [this] { setGoogleSigningIn(false); });
}

void AccountModel::sendPasswordReset()
{
    const std::string email = trimmedEmail(emailDraft_);
    if (email.empty()) {
        setErrorMessage(std::string(missingEmailMessage));
        setNotice(std::nullopt);
        return;
    }
    setErrorMessage(std::nullopt);
    setNotice(std::nullopt);
    setBusy(true);
    flow_.run(
        shared_from_this(), [action = actions_.recover, email](std::stop_token) { return action(email); },
        [this](std::optional<std::string> error) {
            setBusy(false);
            if (error && !error->empty()) {
                setErrorMessage(std::move(error));
            } else {
                setNotice(std::string(resetLinkSentNotice));
            }
        });
}

void AccountModel::validateSession()
{
    if (!isSignedIn()) {
        return;
    }
    flow_.run(
        shared_from_this(), [action = actions_.validate](std::stop_token) { return action(); },
        [this](std::optional<std::string> email) { setPhase(email ? Phase::signedIn(*email) : Phase::signedOut()); });
}

void AccountModel::markSignedIn(const std::string& email)
{
    setErrorMessage(std::nullopt);
    setNotice(std::nullopt);
    setPasswordDraft({});
    setPhase(Phase::signedIn(email));
}

void AccountModel::markSignedOut()
{
    setPhase(Phase::signedOut());
    setEmailDraft({});
    setPasswordDraft({});
    setErrorMessage(std::nullopt);
    setNotice(std::nullopt);
}

void AccountModel::setPhase(Phase phase)
{
    if (phase == phase_) {
        return;
    }
    phase_ = std::move(phase);
    Q_EMIT phaseChanged();
    phasePublisher_.set(phase_);
}

void AccountModel::setEmailDraft(std::string text)
{
    if (text == emailDraft_) {
        return;
    }
    emailDraft_ = std::move(text);
    Q_EMIT emailDraftChanged();
}

void AccountModel::setPasswordDraft(std::string text)
{
    if (text == passwordDraft_) {
        return;
    }
    passwordDraft_ = std::move(text);
    Q_EMIT passwordDraftChanged();
}

void AccountModel::setErrorMessage(std::optional<std::string> text)
{
    if (text == errorMessage_) {
        return;
    }
    errorMessage_ = std::move(text);
    Q_EMIT errorMessageChanged();
}

void AccountModel::setNotice(std::optional<std::string> text)
{
    if (text == notice_) {
        return;
    }
    notice_ = std::move(text);
    Q_EMIT noticeChanged();
}

void AccountModel::setBusy(bool busy)
{
    if (busy == isBusy_) {
        return;
    }
    isBusy_ = busy;
    Q_EMIT isBusyChanged();
}

void AccountModel::setGoogleSigningIn(bool signingIn)
{
    if (signingIn == isGoogleSigningIn_) {
        return;
    }
    isGoogleSigningIn_ = signingIn;
    Q_EMIT isGoogleSigningInChanged();
}

} // namespace CorvelleUI
