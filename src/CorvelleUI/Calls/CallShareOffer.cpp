#include "CorvelleUI/Calls/CallShareOffer.h"

#include <exception>
#include <utility>

#include "Support/Log.h"

namespace CorvelleUI {

CallShareOffer::CallShareOffer(std::optional<Support::AsyncFlow> flow)
    : flow_(std::move(flow))
{
}

void CallShareOffer::share(
    const std::string& callID, const std::string& channelID, const std::optional<std::string>& typeID)
{
    if (!flow_)
        return;
    task_ = flow_->runWeakly(
        shared_from_this(),
        [find = findCompatibleSession, callID, channelID](std::stop_token) -> std::optional<CompatibleSession> {
            try {
                return find ? find(callID, channelID) : std::nullopt;
            } catch (const std::exception& error) {
                Support::Log::error("Corvelle calls: session lookup failed ({})", error.what());
                return std::nullopt;
            }
        },
        [callID, channelID, typeID](CallShareOffer& self, std::optional<CompatibleSession> session) {
            if (session) {
                self.setOffer(Offer { callID, channelID, typeID, session->sessionID, session->title });
                return;
            }
            if (self.onShareToChannel)
                self.onShareToChannel(callID, channelID, typeID);
        });
}

void CallShareOffer::accept()
{
    if (!offer_)
        return;
    const auto offer = *offer_;
    setOffer(std::nullopt);
    if (onAddToSession)
        onAddToSession(offer.callID, offer.sessionID, offer.typeID);
}

void CallShareOffer::decline()
{
    if (!offer_)
        return;
    const auto offer = *offer_;
    setOffer(std::nullopt);
    if (onShareToChannel)
        onShareToChannel(offer.callID, offer.channelID, offer.typeID);
}

void CallShareOffer::setOffer(std::optional<Offer> offer)
{
    if (offer == offer_)
        return;
    offer_ = std::move(offer);
    Q_EMIT offerChanged();
}

} // namespace CorvelleUI
