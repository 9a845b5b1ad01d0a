#include "CorvelleUI/Channels/Overview/ChannelOverviewViewModel.h"

#include <utility>

#include "CorvelleUI/Channels/ChannelContext.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "Support/AsyncFlow.h"

namespace CorvelleUI {

using ChannelsKit::ChannelPage;

std::string toString(ChannelOverviewMode mode)
{
    return mode == ChannelOverviewMode::write ? "write" : "preview";
}

std::optional<ChannelOverviewMode> channelOverviewModeFromString(std::string_view text)
{
    if (text == "write") {
        return ChannelOverviewMode::write;
    }
    if (text == "preview") {
        return ChannelOverviewMode::preview;
    }
    return std::nullopt;
}

ChannelOverviewViewModel::ChannelOverviewViewModel(ChannelContext& context,
    std::map<std::string, std::string> seededEmails, std::optional<std::string> seedText,
    std::optional<std::string> seedUpdatedBy, std::optional<std::string> seedUpdatedAt)
    : context_(context)
    , editedBy_(std::make_unique<ChannelOverviewEditedBy>(std::move(seededEmails), context_.runtime().clock,
          [this](const std::string& userID) { return emailResolver ? emailResolver(userID) : std::nullopt; }))
{
    if (const auto& identity = context_.identity()) {
        editedBy_->learn(identity->userID, identity->email);
    }
    if (seedText) {
        loadedContent_ = *seedText;
        loadedRowContent_ = *seedText;
        draft_ = *seedText;
        editedBy_->setStamp(ChannelOverviewEditedBy::Stamp { std::move(seedUpdatedBy), std::move(seedUpdatedAt) });
        pageExists_ = true;
        phase_ = ChannelsLoadPhase::loaded;
        hasLoaded_ = true;
    }
    starter_ = std::make_unique<ChannelOverviewStarter>(*this);
}

const ChannelsKit::Channel& ChannelOverviewViewModel::channel() const
{
    return context_.channel();
}

const std::shared_ptr<ChannelsKit::ChannelsService>& ChannelOverviewViewModel::service() const
{
    return context_.service();
}

const std::optional<ChannelsKit::ChannelsIdentity>& ChannelOverviewViewModel::identity() const
{
    return context_.identity() ? context_.identity() : fetchedIdentity_;
}

const ChannelRuntime& ChannelOverviewViewModel::runtime() const
{
    return context_.runtime();
}

template <class Change> void ChannelOverviewViewModel::changing(Change change)
{
    const bool couldSave = canSave();
    change();
    if (couldSave != canSave()) {
        Q_EMIT canSaveChanged();
    }
}

void ChannelOverviewViewModel::setMode(ChannelOverviewMode mode)
{
    if (mode == mode_) {
        return;
    }
    mode_ = mode;
    Q_EMIT modeChanged();
}

void ChannelOverviewViewModel::setModeText(const QString& text)
{
    if (const auto mode = channelOverviewModeFromString(text.toStdString())) {
        setMode(*mode);
    }
}

void ChannelOverviewViewModel::setDraft(std::string draft)
{
    changing([&] {
        const bool changed = draft != draft_;
        draft_ = std::move(draft);
        if (changed) {
            Q_EMIT draftChanged();
        }
    });
    const bool dirty = isDirty();
    if (dirty == lastDirty_) {
        return;
    }
    lastDirty_ = dirty;
    if (onDirtyChanged) {
        onDirtyChanged(dirty);
    }
}

void ChannelOverviewViewModel::setHasLoaded(bool loaded)
{
    if (loaded == hasLoaded_) {
        return;
    }
    hasLoaded_ = loaded;
    Q_EMIT phaseChanged();
}

void ChannelOverviewViewModel::setPhase(ChannelsLoadPhase phase)
{
    if (phase == phase_) {
        return;
    }
    phase_ = phase;
    Q_EMIT phaseChanged();
}

void ChannelOverviewViewModel::applyRow(const std::optional<ChannelPage>& row)
{
    changing([&] {
        loadedContent_ = row ? row->content : std::string();
        loadedRowContent_ = loadedContent_;
        pageExists_ = row.has_value();
        saving_->settle();
    });
    std::optional<ChannelOverviewEditedBy::Stamp> stamp;
    if (row) {
        stamp = ChannelOverviewEditedBy::Stamp { row->updatedBy, row->updatedAt };
    }
    editedBy_->setStamp(std::move(stamp));
    setDraft(loadedContent_);
    Q_EMIT pageChanged();
}

bool ChannelOverviewViewModel::isTheLoadedPage(const std::optional<ChannelPage>& row) const
{
    if (!row) {
        return !pageExists_;
    }
    const auto& stamp = editedBy_->stamp();
    return pageExists_ && stamp && row->updatedAt == stamp->updatedAt && row->updatedBy == stamp->updatedBy
        && row->content == loadedRowContent_;
}

void ChannelOverviewViewModel::applyLoadedRow(const std::optional<ChannelPage>& row)
{
    if (!isDirty()) {
        applyRow(row);
        return;
    }
    // The user is typing: what they typed stays. A row stamped as the loaded one is the page they
    // started from; any other means someone saved meanwhile, which the next save would refuse.
    if (!isTheLoadedPage(row)) {
        saving_->markConflict();
    }
}

void ChannelOverviewViewModel::load()
{
    if (!context_.service()) {
        return;
    }
    setPhase(ChannelsLoadPhase::loading);
    const auto rowRequest = rowRequests_.next();
    const auto loadRequest = ++loadRequests_;
    struct Fetched {
        std::optional<ChannelsKit::ChannelsIdentity> identity;
        Support::Outcome<std::optional<ChannelPage>> page;
    };
    const Support::AsyncFlow flow(runtime().executor, runtime().mainQueue);
    flow.runWeakly(
        weak_from_this(),
        [service = context_.service(), needsIdentity = !identity().has_value(), channelID = context_.channel().id](std::stop_token stop) {
            Fetched fetched;
            if (needsIdentity) {
                // A failure here is no reason not to show the page.
                auto identity = Support::attempt([&] { return service->currentIdentity(stop); });
                if (identity.ok()) {
                    fetched.identity = std::move(identity.value);
                }
            }
            fetched.page = Support::attempt([&] { return service->getPage(channelID, stop); });
            return fetched;
        },
        [rowRequest, loadRequest](ChannelOverviewViewModel& self, Fetched fetched) {
            if (fetched.identity && !self.identity()) {
                self.fetchedIdentity_ = fetched.identity;
                self.editedBy_->learn(fetched.identity->userID, fetched.identity->email);
            }
            if (fetched.page.ok() && self.rowRequests_.isCurrent(rowRequest)) {
                self.applyLoadedRow(*fetched.page.value);
            }
            if (loadRequest != self.loadRequests_) {
                return;
            }
            if (fetched.page.ok()) {
                self.hasLoaded_ = true;
                self.setPhase(ChannelsLoadPhase::loaded);
                Q_EMIT self.phaseChanged();
            } else {
                self.setPhase(ChannelsLoadPhase::failed);
            }
        });
}

void ChannelOverviewViewModel::reload()
{
    setHasLoaded(false);
    load();
}

void ChannelOverviewViewModel::failSave(const std::exception_ptr& failure)
{
    changing([&] { saving_->fail(channelFailureText(failure)); });
}

void ChannelOverviewViewModel::save()
{
    if (!context_.service() || !canSave()) {
        return;
    }
    changing([&] { saving_->begin(); });
    const Support::AsyncFlow flow(runtime().executor, runtime().mainQueue);
    flow.run(
        shared_from_this(),
        [service = context_.service(), channelID = context_.channel().id](std::stop_token stop) {
            return Support::attempt([&] { return service->getPage(channelID, stop); });
        },
        [this](Support::Outcome<std::optional<ChannelPage>> current) {
            if (!current.ok()) {
                failSave(current.error);
                return;
            }
            if (!isTheLoadedPage(*current.value)) {
                changing([&] { saving_->refuse(); });
                return;
            }
            // What the user typed while the check ran is part of what is stored.
            const Support::AsyncFlow flow(runtime().executor, runtime().mainQueue);
            flow.run(
                shared_from_this(),
                [service = context_.service(), channelID = context_.channel().id, content = draft_](std::stop_token stop) {
                    return Support::attempt([&] { return service->upsertPage(channelID, content, stop); });
                },
                [this](Support::Outcome<ChannelPage> stored) {
                    if (!stored.ok()) {
                        failSave(stored.error);
                        return;
                    }
                    // The stored row is the newest there is: a load still on its way is older.
                    rowRequests_.next();
                    applyRow(*stored.value);
                    changing([&] { saving_->finish(); });
                });
        });
}

void ChannelOverviewViewModel::refetchPage()
{
    if (!context_.service()) {
        saving_->dismissConflict();
        return;
    }
    const auto rowRequest = rowRequests_.next();
    const Support::AsyncFlow flow(runtime().executor, runtime().mainQueue);
    flow.runWeakly(
        weak_from_this(),
        [service = context_.service(), channelID = context_.channel().id](std::stop_token stop) {
            return Support::attempt([&] { return service->getPage(channelID, stop); });
        },
        [rowRequest](ChannelOverviewViewModel& self, Support::Outcome<std::optional<ChannelPage>> fetched) {
            if (!fetched.ok()) {
                self.saving_->report(channelFailureText(fetched.error));
                return;
            }
            if (self.rowRequests_.isCurrent(rowRequest)) {
                self.applyRow(*fetched.value);
            }
        });
}

void ChannelOverviewViewModel::beginWriting(std::optional<std::string> startingText)
{
    if (startingText) {
        changing([&] { loadedContent_ = *startingText; });
        setDraft(std::move(*startingText));
    }
    setMode(ChannelOverviewMode::write);
    ++focusToken_;
    Q_EMIT pageChanged();
    Q_EMIT focusTokenChanged();
}

} // namespace CorvelleUI
