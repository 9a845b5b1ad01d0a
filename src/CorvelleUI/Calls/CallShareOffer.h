#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "Support/AsyncFlow.h"

namespace CorvelleUI {

// A saved call shared to a channel: when the channel has a session the call could join, that
// session is offered and waits for the user's answer; else the call goes to the channel as a
// new call. The calls model hands it to the call page as `shareOffer`. Made with `make_shared`
// (a lookup in flight holds it only weakly); without a flow a share does nothing. UI thread.
class CallShareOffer : public QObject, public std::enable_shared_from_this<CallShareOffer> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the calls model makes its share offer")
    // Whether a share found a session the call could join and waits for the user's answer.
    Q_PROPERTY(bool hasOffer READ hasOffer NOTIFY offerChanged)
    // The offered session's title; empty without an offer.
    Q_PROPERTY(QString title READ title NOTIFY offerChanged)

public:
    // A session of a channel that a shared call could be added to, waiting for the user.
    struct Offer {
        std::string callID;
        std::string channelID;
        std::optional<std::string> typeID;
        std::string sessionID;
        std::string sessionTitle;
        bool operator==(const Offer&) const = default;
    };
    struct CompatibleSession {
        std::string sessionID;
        std::string title;
    };

    // Lookups run through `flow`, none without it.
    explicit CallShareOffer(std::optional<Support::AsyncFlow> flow);

    // Shares the call to a channel: a session the call could join becomes the offer, else the
    // call goes to the channel as a new call. Lookups may finish in any order; the last to
    // finish with a session leaves its offer.
    void share(const std::string& callID, const std::string& channelID, const std::optional<std::string>& typeID);
    // Adds the call to the offered session, or shares it as a new call; either ends the offer.
    // Without an offer, nothing.
    Q_INVOKABLE void accept();
    Q_INVOKABLE void decline();
    const std::optional<Offer>& offer() const { return offer_; }
    bool hasOffer() const { return offer_.has_value(); }
    QString title() const { return offer_ ? QString::fromStdString(offer_->sessionTitle) : QString(); }

    // The application's closures, assigned once after construction; the lookup answers no
    // session until then, the others do nothing.
    std::function<void(
        const std::string& callID, const std::string& channelID, const std::optional<std::string>& typeID)>
        onShareToChannel;
    std::function<void(
        const std::string& callID, const std::string& sessionID, const std::optional<std::string>& typeID)>
        onAddToSession;
    // Blocking: called off the UI thread.
    std::function<std::optional<CompatibleSession>(const std::string& callID, const std::string& channelID)>
        findCompatibleSession
        = [](const std::string&, const std::string&) { return std::optional<CompatibleSession> {}; };

Q_SIGNALS:
    void offerChanged();

private:
    void setOffer(std::optional<Offer> offer);

    std::optional<Support::AsyncFlow> flow_;
    std::optional<Offer> offer_;
    Support::TaskHandle task_;
};

} // namespace CorvelleUI
