#include "CorvelleUI/Settings/GoogleConnectModel.h"

#include <utility>

#include "Support/Text.h"

namespace CorvelleUI {

bool GoogleConnectOutcome::operator==(const GoogleConnectOutcome& other) const
{
    return kind == other.kind && Support::Text::canonicallyEqual(email, other.email);
}

bool GoogleConnectModel::Phase::operator==(const Phase& other) const
{
    return kind == other.kind && Support::Text::canonicallyEqual(email, other.email);
}

std::shared_ptr<GoogleConnectModel> GoogleConnectModel::create(std::optional<std::string> email,
    ConnectAction connectAction, DisconnectAction disconnectAction, std::shared_ptr<Support::Executor> executor,
    std::shared_ptr<Support::MainQueue> mainQueue)
{
    return std::shared_ptr<GoogleConnectModel>(new GoogleConnectModel(std::move(email), std::move(connectAction),
        std::move(disconnectAction), std::move(executor), std::move(mainQueue)));
}

GoogleConnectModel::GoogleConnectModel(std::optional<std::string> email, ConnectAction connectAction,
    DisconnectAction disconnectAction, std::shared_ptr<Support::Executor> executor,
    std::shared_ptr<Support::MainQueue> mainQueue)
    : connectAction_(std::move(connectAction))
    , disconnectAction_(std::move(disconnectAction))
    , flow_(std::move(executor), std::move(mainQueue))
    , phase_(email ? Phase::connected(std::move(*email)) : Phase::notConnected())
{
}

void GoogleConnectModel::connect()
{
    if (isConnecting_)
        return;
    setErrorMessage(std::nullopt);
    setConnecting(true);
    flow_.run(
        shared_from_this(), [action = connectAction_](std::stop_token stop) { return action(stop); },
        [this](GoogleConnectOutcome outcome) {
            setConnecting(false);
            if (outcome.kind == GoogleConnectOutcome::Kind::connected)
                setPhase(Phase::connected(std::move(outcome.email)));
            else
                setErrorMessage(connectFailedMessage);
        });
}

void GoogleConnectModel::disconnect()
{
    if (isConnecting_)
        return;
    setConnecting(true);
    flow_.run(
        shared_from_this(), [action = disconnectAction_](std::stop_token stop) { action(stop); },
        [this] {
            setConnecting(false);
            setPhase(Phase::notConnected());
            setErrorMessage(std::nullopt);
        });
}

void GoogleConnectModel::setPhase(Phase phase)
{
    // A change of spelling of an equivalent e-mail still shows the new text.
    if (phase.kind == phase_.kind && phase.email == phase_.email)
        return;
    phase_ = std::move(phase);
    Q_EMIT phaseChanged();
}

void GoogleConnectModel::setConnecting(bool connecting)
{
    if (connecting == isConnecting_)
        return;
    isConnecting_ = connecting;
    Q_EMIT isConnectingChanged();
}

void GoogleConnectModel::setErrorMessage(std::optional<std::string> text)
{
    if (text == errorMessage_)
        return;
    errorMessage_ = std::move(text);
    Q_EMIT errorMessageChanged();
}

} // namespace CorvelleUI
