#include "CorvelleUI/Channels/Overview/ChannelOverviewViewModel.h"

#include <utility>

#include "CorvelleUI/Channels/ChannelPageFlow.h"
#include "CorvelleUI/Channels/ChannelPageViewModel.h"
#include "CorvelleUI/Channels/ChannelTimestamps.h"
#include "Support/Clock.h"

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

ChannelOverviewViewModel::ChannelOverviewViewModel(ChannelsKit::Channel channel,
    std::shared_ptr<ChannelsKit::ChannelsService> service, std::optional<ChannelsKit::ChannelsIdentity> identity,
    std::map<std::string, std::string> seededEmails, ChannelRuntime runtime, std::optional<std::string> seedText,
    std::optional<std::string> seedUpdatedBy, std::optional<std::string> seedUpdatedAt)
    : channel_(std::move(channel))
    , service_(std::move(service))
    , identity_(std::move(identity))
    , seededEmails_(std::move(seededEmails))
    , runtime_(std::move(runtime))
{
    if (identity_) {
        seededEmails_[identity_->userID] = identity_->email;
    }
    if (seedText) {
        loadedContent_ = *seedText;
        loadedRowContent_ = *seedText;
        draft_ = *seedText;
        loadedUpdatedBy_ = std::move(seedUpdatedBy);
        loadedUpdatedAt_ = std::move(seedUpdatedAt);
        pageExists_ = true;
        phase_ = ChannelsLoadPhase::loaded;
        hasLoaded_ = true;
    }
}

template <class Change> void ChannelOverviewViewModel::changing(Change change)
{
    const bool couldSave = canSave();
    const bool starter = showsStarter();
    change();
    if (couldSave != canSave()) {
        Q_EMIT canSaveChanged();
    }
    if (starter != showsStarter()) {
        Q_EMIT showsStarterChanged();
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
        loadedUpdatedAt_ = row ? row->updatedAt : std::nullopt;
        loadedUpdatedBy_ = row ? row->updatedBy : std::nullopt;
        pageExists_ = row.has_value();
        conflict_ = false;
        saveError_.reset();
    });
    setDraft(loadedContent_);
    Q_EMIT pageChanged();
    Q_EMIT savingChanged();
}

bool ChannelOverviewViewModel::isTheLoadedPage(const std::optional<ChannelPage>& row) const
{
    if (!row) {
        return !pageExists_;
    }
    return pageExists_ && row->updatedAt == loadedUpdatedAt_ && row->updatedBy == loadedUpdatedBy_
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
        conflict_ = true;
        Q_EMIT savingChanged();
    }
}

void ChannelOverviewViewModel::load()
{
    if (!service_) {
        return;
    }
    setPhase(ChannelsLoadPhase::loading);
    const auto rowRequest = rowRequests_.next();
    const auto loadRequest = ++loadRequests_;
    struct Fetched {
        std::optional<ChannelsKit::ChannelsIdentity> identity;
        ChannelFlow::Outcome<std::optional<ChannelPage>> page;
    };
    const Support::AsyncFlow flow(runtime_.executor, runtime_.mainQueue);
    flow.runWeakly(
        weak_from_this(),
        [service = service_, needsIdentity = !identity_.has_value(), channelID = channel_.id](std::stop_token stop) {
            Fetched fetched;
            if (needsIdentity) {
                // A failure here is no reason not to show the page.
                auto identity = ChannelFlow::attempt([&] { return service->currentIdentity(stop); });
                if (identity.ok()) {
                    fetched.identity = std::move(identity.value);
                }
            }
            fetched.page = ChannelFlow::attempt([&] { return service->getPage(channelID, stop); });
            return fetched;
        },
        [rowRequest, loadRequest](ChannelOverviewViewModel& self, Fetched fetched) {
            if (fetched.identity && !self.identity_) {
                self.identity_ = fetched.identity;
                self.seededEmails_[fetched.identity->userID] = fetched.identity->email;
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
    changing([&] {
        saveError_ = channelFailureText(failure);
        isSaving_ = false;
    });
    Q_EMIT savingChanged();
}

void ChannelOverviewViewModel::save()
{
    if (!service_ || !canSave()) {
        return;
    }
    changing([&] {
        isSaving_ = true;
        saveError_.reset();
        conflict_ = false;
    });
    Q_EMIT savingChanged();
    const Support::AsyncFlow flow(runtime_.executor, runtime_.mainQueue);
    flow.run(
        shared_from_this(),
        [service = service_, channelID = channel_.id](std::stop_token stop) {
            return ChannelFlow::attempt([&] { return service->getPage(channelID, stop); });
        },
        [this](ChannelFlow::Outcome<std::optional<ChannelPage>> current) {
            if (!current.ok()) {
                failSave(current.error);
                return;
            }
            if (!isTheLoadedPage(*current.value)) {
                changing([&] {
                    conflict_ = true;
                    isSaving_ = false;
                });
                Q_EMIT savingChanged();
                return;
            }
            // What the user typed while the check ran is part of what is stored.
            const Support::AsyncFlow flow(runtime_.executor, runtime_.mainQueue);
            flow.run(
                shared_from_this(),
                [service = service_, channelID = channel_.id, content = draft_](std::stop_token stop) {
                    return ChannelFlow::attempt([&] { return service->upsertPage(channelID, content, stop); });
                },
                [this](ChannelFlow::Outcome<ChannelPage> stored) {
                    if (!stored.ok()) {
                        failSave(stored.error);
                        return;
                    }
                    // The stored row is the newest there is: a load still on its way is older.
                    rowRequests_.next();
                    applyRow(*stored.value);
                    changing([&] { isSaving_ = false; });
                    Q_EMIT savingChanged();
                });
        });
}

void ChannelOverviewViewModel::refetchPage()
{
    if (!service_) {
        if (conflict_) {
            conflict_ = false;
            Q_EMIT savingChanged();
        }
        return;
    }
    const auto rowRequest = rowRequests_.next();
    const Support::AsyncFlow flow(runtime_.executor, runtime_.mainQueue);
    flow.runWeakly(
        weak_from_this(),
        [service = service_, channelID = channel_.id](std::stop_token stop) {
            return ChannelFlow::attempt([&] { return service->getPage(channelID, stop); });
        },
        [rowRequest](ChannelOverviewViewModel& self, ChannelFlow::Outcome<std::optional<ChannelPage>> fetched) {
            if (!fetched.ok()) {
                self.saveError_ = channelFailureText(fetched.error);
                Q_EMIT self.savingChanged();
                return;
            }
            if (self.rowRequests_.isCurrent(rowRequest)) {
                self.applyRow(*fetched.value);
            }
        });
}

void ChannelOverviewViewModel::useTemplate()
{
    const auto text = welcomeTemplate(channel_.name);
    changing([&] {
        loadedContent_ = text;
        hasStartedWriting_ = true;
    });
    setDraft(text);
    setMode(ChannelOverviewMode::write);
    ++focusToken_;
    Q_EMIT pageChanged();
    Q_EMIT focusTokenChanged();
}

void ChannelOverviewViewModel::startBlank()
{
    changing([&] { hasStartedWriting_ = true; });
    setMode(ChannelOverviewMode::write);
    ++focusToken_;
    Q_EMIT pageChanged();
    Q_EMIT focusTokenChanged();
}

std::string ChannelOverviewViewModel::welcomeTemplate(const std::string& channelName)
{
    return "# Welcome to #" + channelName
        + "\n\n## What this space is for\n\n## How we work\nSet up meeting types in Settings so every call lands "
          "with the right lens.\n\n## Links";
}

std::optional<std::string> ChannelOverviewViewModel::nameFromEmail(const std::optional<std::string>& email)
{
    if (!email) {
        return std::nullopt;
    }
    std::size_t start = 0;
    while (start <= email->size()) {
        const auto end = email->find('@', start);
        const auto piece = email->substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!piece.empty()) {
            return piece;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::string ChannelOverviewViewModel::agoLabel(
    const std::optional<std::string>& timestamp, Support::Date now, const Support::Calendar& zone)
{
    const auto label = ChannelTimestamps::relativeTimeLabel(timestamp, now, zone);
    if (label == "now") {
        return "just now";
    }
    if (label.size() >= 2) {
        const char unit = label.back();
        const auto digits = std::string_view(label).substr(0, label.size() - 1);
        const bool allDigits = digits.find_first_not_of("0123456789") == std::string_view::npos;
        if ((unit == 'm' || unit == 'h' || unit == 'd') && allDigits) {
            return label + " ago";
        }
    }
    return label;
}

std::string ChannelOverviewViewModel::editedLine(const std::optional<std::string>& name, const std::string& time)
{
    if (name && !name->empty()) {
        return "Edited by " + *name + " \u00B7 " + time;
    }
    return "Edited " + time;
}

std::optional<std::string> ChannelOverviewViewModel::editedByLine(Support::Date now) const
{
    if (!pageExists_) {
        return std::nullopt;
    }
    std::optional<std::string> name;
    if (loadedUpdatedBy_) {
        const auto resolved = emailResolver ? emailResolver(*loadedUpdatedBy_) : std::nullopt;
        if (resolved) {
            name = nameFromEmail(resolved);
        } else if (const auto found = seededEmails_.find(*loadedUpdatedBy_); found != seededEmails_.end()) {
            name = nameFromEmail(found->second);
        }
    }
    return editedLine(name, agoLabel(loadedUpdatedAt_, now, Support::Calendar::current()));
}

QString ChannelOverviewViewModel::editedByLineNow() const
{
    return QString::fromStdString(editedByLine(now()).value_or(std::string()));
}

Support::Date ChannelOverviewViewModel::now() const
{
    return runtime_.clock ? runtime_.clock->now() : Support::Date::now();
}

} // namespace CorvelleUI
