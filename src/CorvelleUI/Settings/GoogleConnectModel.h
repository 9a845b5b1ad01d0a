#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include <QObject>
#include <QString>

#include "Support/AsyncFlow.h"

namespace CorvelleUI {

// What one connect action reported: the account now connected, or that it did not complete.
struct GoogleConnectOutcome {
    enum class Kind { connected, failed };
    Kind kind = Kind::failed;
    std::string email;

    static GoogleConnectOutcome connected(std::string email) { return { Kind::connected, std::move(email) }; }
    static GoogleConnectOutcome failed() { return {}; }
    bool operator==(const GoogleConnectOutcome& other) const;
};

// The state behind the settings page's Google section: which Google account is connected, whether
// a connect or a disconnect runs, and the text of a failed connect. It knows nothing of OAuth: the
// application injects two blocking actions that the model runs through its async flow (never on
// the UI thread) and whose results it applies on the main queue. While one runs, both operations
// are refused. UI thread only; created once at launch through `create`.
class GoogleConnectModel : public QObject, public std::enable_shared_from_this<GoogleConnectModel> {
    Q_OBJECT
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY phaseChanged)
    Q_PROPERTY(QString connectedEmail READ connectedEmailText NOTIFY phaseChanged)
    Q_PROPERTY(bool isConnecting READ isConnecting NOTIFY isConnectingChanged)
    // Empty when there is no line to show.
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)

public:
    static constexpr const char* connectFailedMessage = "Google connection didn't complete.";

    struct Phase {
        enum class Kind { connected, notConnected };
        Kind kind = Kind::notConnected;
        std::string email;
        static Phase connected(std::string email) { return { Kind::connected, std::move(email) }; }
        static Phase notConnected() { return {}; }
        // E-mails compare by canonical equivalence.
        bool operator==(const Phase& other) const;
    };

    // Each blocks, runs off the UI thread and never throws.
    using ConnectAction = std::function<GoogleConnectOutcome(std::stop_token)>;
    using DisconnectAction = std::function<void(std::stop_token)>;

    // Connected as `email` when one is given (an empty one included), not connected otherwise.
    static std::shared_ptr<GoogleConnectModel> create(std::optional<std::string> email, ConnectAction connectAction,
        DisconnectAction disconnectAction, std::shared_ptr<Support::Executor> executor,
        std::shared_ptr<Support::MainQueue> mainQueue);

    Q_INVOKABLE void connect();
    Q_INVOKABLE void disconnect();

    const Phase& phase() const { return phase_; }
    bool isConnected() const { return phase_.kind == Phase::Kind::connected; }
    bool isConnecting() const { return isConnecting_; }
    const std::optional<std::string>& errorMessage() const { return errorMessage_; }
    QString connectedEmailText() const { return QString::fromStdString(phase_.email); }
    QString errorMessageText() const { return QString::fromStdString(errorMessage_.value_or("")); }

Q_SIGNALS:
    void phaseChanged();
    void isConnectingChanged();
    void errorMessageChanged();

private:
    GoogleConnectModel(std::optional<std::string> email, ConnectAction connectAction, DisconnectAction disconnectAction,
        std::shared_ptr<Support::Executor> executor, std::shared_ptr<Support::MainQueue> mainQueue);

    void setPhase(Phase phase);
    void setConnecting(bool connecting);
    void setErrorMessage(std::optional<std::string> text);

    const ConnectAction connectAction_;
    const DisconnectAction disconnectAction_;
    const Support::AsyncFlow flow_;
    Phase phase_;
    bool isConnecting_ = false;
    std::optional<std::string> errorMessage_;
};

} // namespace CorvelleUI
