#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QString>

#include "Support/AsyncFlow.h"
#include "Support/Observable.h"

namespace CorvelleUI {

// What a sign-in closure gave: a session exists for the e-mail, the account must be confirmed
// first (the message says so), or it failed (the message is the error line's text).
struct AccountAuthOutcome {
    enum class Kind { signedIn, needsConfirmation, failed };
    Kind kind = Kind::failed;
    std::string text;

    static AccountAuthOutcome signedIn(std::string email) { return { Kind::signedIn, std::move(email) }; }
    static AccountAuthOutcome needsConfirmation(std::string message)
    {
        return { Kind::needsConfirmation, std::move(message) };
    }
    static AccountAuthOutcome failed(std::string message) { return { Kind::failed, std::move(message) }; }
    bool operator==(const AccountAuthOutcome&) const = default;
};

// The state behind every sign-in surface of the hub: the e-mail and password fields, the error
// and notice lines, whether a request runs, and who is signed in. It holds no network code: the
// application injects six blocking closures that talk to the backend, which the model runs on
// the executor (never on the UI thread) and whose results it applies on the main queue.
//
// UI thread only: every member is called there, and every property changes there. Created once
// at launch (through `create`, so a running request keeps it alive until its result is
// applied), lives as long as the application.
class AccountModel : public QObject, public std::enable_shared_from_this<AccountModel> {
    Q_OBJECT
    Q_PROPERTY(QString emailDraft READ emailDraftText WRITE setEmailDraftText NOTIFY emailDraftChanged)
    Q_PROPERTY(QString passwordDraft READ passwordDraftText WRITE setPasswordDraftText NOTIFY passwordDraftChanged)
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY phaseChanged)
    Q_PROPERTY(QString signedInEmail READ signedInEmailText NOTIFY phaseChanged)
    // Empty when there is no line to show.
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    Q_PROPERTY(QString notice READ noticeText NOTIFY noticeChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    Q_PROPERTY(bool isGoogleSigningIn READ isGoogleSigningIn NOTIFY isGoogleSigningInChanged)
    // Whether Google is set up in this copy: without, the sign-in views offer no Google button.
    Q_PROPERTY(bool offersGoogleSignIn READ offersGoogleSignIn CONSTANT)

public:
    static constexpr const char* missingCredentialsMessage = "Enter your email and password.";
    static constexpr const char* missingEmailMessage = "Enter your email.";
    static constexpr const char* resetLinkSentNotice = "Check your email for a reset link.";
    static constexpr const char* googleSignInIncompleteMessage = "Google sign-in didn't complete.";
    static constexpr const char* tagline = "One account — your ghost, words and settings everywhere.";

    // Who is signed in: `signedIn` with the e-mail, or `signedOut` (whose e-mail is empty).
    struct Phase {
        enum class Kind { signedIn, signedOut };
        Kind kind = Kind::signedOut;
        std::string email;

        static Phase signedIn(std::string email) { return { Kind::signedIn, std::move(email) }; }
        static Phase signedOut() { return {}; }
        bool operator==(const Phase&) const = default;
    };

    // The backend closures. Each blocks and runs off the UI thread; none throws.
    struct Actions {
        std::function<AccountAuthOutcome(const std::string& email, const std::string& password)> signIn;
        std::function<AccountAuthOutcome(const std::string& email, const std::string& password)> createAccount;
        std::function<void()> signOut;
        // None when the reset mail was asked for, else the error to show.
        std::function<std::optional<std::string>(const std::string& email)> recover;
        // The e-mail of the still-valid session, or none when it is gone.
        std::function<std::optional<std::string>()> validate;
        // None where Google is not set up in this copy: Google is then not offered.
        std::function<AccountAuthOutcome()> googleSignIn;
    };

    // Signed in as `restoredEmail` when one is given (the session found stored at launch),
    // signed out otherwise.
    static std::shared_ptr<AccountModel> create(std::optional<std::string> restoredEmail, Actions actions,
        std::shared_ptr<Support::Executor> executor, std::shared_ptr<Support::MainQueue> mainQueue);
    ~AccountModel() override;

    // The views' actions; each returns at once, its result lands later on the UI thread.
    Q_INVOKABLE void signIn();
    Q_INVOKABLE void createAccount();
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void signInWithGoogle();
    Q_INVOKABLE void sendPasswordReset();
    // Checks a restored session (nothing while signed out).
    Q_INVOKABLE void validateSession();
    // A sign-in completed, or the session was cleared, outside the model.
    void markSignedIn(const std::string& email);
    void markSignedOut();

    const Phase& phase() const { return phase_; }
    bool isSignedIn() const { return phase_.kind == Phase::Kind::signedIn; }
    std::optional<std::string> signedInEmail() const;
    // The phase as a publisher: a subscriber gets the current phase at once, then every change
    // (equal values are not repeated). Set on the UI thread, so delivered there.
    Support::Observable<Phase>& phasePublisher() { return phasePublisher_; }

    const std::string& emailDraft() const { return emailDraft_; }
    const std::string& passwordDraft() const { return passwordDraft_; }
    void setEmailDraft(std::string text);
    void setPasswordDraft(std::string text);
    const std::optional<std::string>& errorMessage() const { return errorMessage_; }
    const std::optional<std::string>& notice() const { return notice_; }
    bool isBusy() const { return isBusy_; }
    bool isGoogleSigningIn() const { return isGoogleSigningIn_; }
    bool offersGoogleSignIn() const { return static_cast<bool>(actions_.googleSignIn); }

    QString emailDraftText() const { return QString::fromStdString(emailDraft_); }
    QString passwordDraftText() const { return QString::fromStdString(passwordDraft_); }
    void setEmailDraftText(const QString& text) { setEmailDraft(text.toStdString()); }
    void setPasswordDraftText(const QString& text) { setPasswordDraft(text.toStdString()); }
    QString signedInEmailText() const { return QString::fromStdString(phase_.email); }
    QString errorMessageText() const { return QString::fromStdString(errorMessage_.value_or("")); }
    QString noticeText() const { return QString::fromStdString(notice_.value_or("")); }

Q_SIGNALS:
    void emailDraftChanged();
    void passwordDraftChanged();
    void phaseChanged();
    void errorMessageChanged();
    void noticeChanged();
    void isBusyChanged();
    void isGoogleSigningInChanged();

private:
    AccountModel(std::optional<std::string> restoredEmail, Actions actions, std::shared_ptr<Support::Executor> executor,
        std::shared_ptr<Support::MainQueue> mainQueue);

    // Runs one sign-in style request; `done` runs after its outcome has been applied.
    void runAuthAction(std::function<AccountAuthOutcome()> request, std::function<void()> done = nullptr);
    void setPhase(Phase phase);
    void setErrorMessage(std::optional<std::string> text);
    void setNotice(std::optional<std::string> text);
    void setBusy(bool busy);
    void setGoogleSigningIn(bool signingIn);

    const Actions actions_;
    const Support::AsyncFlow flow_;
    std::string emailDraft_;
    std::string passwordDraft_;
    Phase phase_;
    std::optional<std::string> errorMessage_;
    std::optional<std::string> notice_;
    bool isBusy_ = false;
    bool isGoogleSigningIn_ = false;
    Support::Observable<Phase> phasePublisher_;
};

// The e-mail as the model uses it: without leading and trailing white space and line breaks.
std::string trimmedEmail(const std::string& email);

} // namespace CorvelleUI
