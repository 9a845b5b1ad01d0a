// The form that adds a member to the channel by e-mail address.

#include "CorvelleUI/Channels/ChannelPageMemberForm.h"

#include "CorvelleUI/Channels/ChannelContext.h"
#include "CorvelleUI/Channels/ChannelPageCopy.h"
#include "CorvelleUI/Channels/ChannelPageSetter.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "Support/Text.h"

namespace CorvelleUI {

ChannelPageMemberForm::ChannelPageMemberForm(ChannelContext& context, ChannelPageViewModel& page)
    : QObject(&page)
    , context_(context)
    , page_(page)
{
}

CHANNEL_PAGE_SETTER(ChannelPageMemberForm, setEmail, email_, std::string, emailChanged)
CHANNEL_PAGE_SETTER(ChannelPageMemberForm, setError, error_, std::optional<std::string>, errorChanged)
CHANNEL_PAGE_SETTER(ChannelPageMemberForm, setIsAdding, isAdding_, bool, isAddingChanged)

void ChannelPageMemberForm::add()
{
    if (!context_.service()) {
        return;
    }
    auto email = Support::Text::trimmed(email_);
    if (email.empty()) {
        return;
    }
    setIsAdding(true);
    setError(std::nullopt);
    const Support::AsyncFlow flow(context_.runtime().executor, context_.runtime().mainQueue);
    flow.attempt(
        alive_,
        [service = context_.service(), email](
            std::stop_token stop) { return service->lookupProfileByEmail(email, stop); },
        [this](std::optional<ChannelsKit::ProfileLookup> profile) {
            if (!profile) {
                setError(std::string(ChannelPageCopy::noAccount));
                setIsAdding(false);
                return;
            }
            addProfile(*profile);
        },
        [this](const std::exception& failure) {
            setError(channelFailureText(failure));
            setIsAdding(false);
        });
}

void ChannelPageMemberForm::addProfile(const ChannelsKit::ProfileLookup& profile)
{
    context_.noteEmail(profile.userID, profile.email);
    // The avatars and their tooltips show the address from now on.
    Q_EMIT page_.membersChanged();
    for (const auto& member : context_.members()) {
        if (member.userID == profile.userID) {
            setEmail("");
            setIsAdding(false);
            return;
        }
    }
    const Support::AsyncFlow flow(context_.runtime().executor, context_.runtime().mainQueue);
    flow.attempt(
        alive_,
        [service = context_.service(), channelID = context_.channel().id, userID = profile.userID](
            std::stop_token stop) { return service->addMember(channelID, userID, stop); },
        [this](ChannelsKit::ChannelMember added) {
            context_.addMember(std::move(added));
            Q_EMIT page_.membersChanged();
            setEmail("");
            setIsAdding(false);
        },
        [this](const std::exception& failure) {
            // Whatever failed, the form says so: an unknown failure has the general text.
            setError(channelFailureText(failure));
            setIsAdding(false);
        });
}

} // namespace CorvelleUI
