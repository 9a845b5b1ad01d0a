// Merging one call session into another: the targets, their order and the merge itself.

#include "CorvelleUI/Channels/Calls/ChannelCallMerge.h"

#include <utility>

#include "ChannelsKit/ChannelCallRules.h"
#include "ChannelsKit/ChannelsError.h"
#include "CorvelleUI/Channels/Calls/ChannelCallsViewModel.h"
#include "CorvelleUI/Kit/HubListModel.h"
#include "Support/AsyncFlow.h"

namespace CorvelleUI {

namespace {

QString mergeText(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

ChannelCallMerge::ChannelCallMerge(ChannelCallsViewModel& calls)
    : calls_(calls)
    , targetRows_(new HubListModel({ "sessionID", "title", "startLabel" }, this))
{
}

void ChannelCallMerge::begin(const ChannelsKit::CallSession& session)
{
    source_ = session;
    target_.reset();
    error_.reset();
    Q_EMIT changed();
}

void ChannelCallMerge::selectTarget(const ChannelsKit::CallSession& session)
{
    target_ = session;
    error_.reset();
    Q_EMIT changed();
}

void ChannelCallMerge::clearTarget()
{
    target_.reset();
    error_.reset();
    Q_EMIT changed();
}

void ChannelCallMerge::cancel()
{
    source_.reset();
    target_.reset();
    error_.reset();
    Q_EMIT changed();
}

std::vector<ChannelsKit::CallSession> ChannelCallMerge::targets() const
{
    if (!source_) {
        return {};
    }
    const auto& source = *source_;
    const auto day = ChannelsKit::ChannelCallRules::sessionDayKey(source.startedAt);
    const bool admin = calls_.isAdmin();
    const auto me = calls_.myUserID();
    const auto rank = ChannelsKit::ChannelCallRules::visibilityRank(source.visibility);
    std::vector<ChannelsKit::CallSession> sameDay;
    std::vector<ChannelsKit::CallSession> others;
    for (const auto& session : calls_.sessions()) {
        if (session.id == source.id || !(admin || (me && *me == session.createdBy))
            || ChannelsKit::ChannelCallRules::visibilityRank(session.visibility) < rank) {
            continue;
        }
        (ChannelsKit::ChannelCallRules::sessionDayKey(session.startedAt) == day ? sameDay : others).push_back(session);
    }
    sameDay.insert(sameDay.end(), others.begin(), others.end());
    return sameDay;
}

void ChannelCallMerge::confirm(std::function<void()> done)
{
    if (!calls_.canRun() || !source_ || !target_) {
        if (done) {
            done();
        }
        return;
    }
    isMerging_ = true;
    error_.reset();
    Q_EMIT changed();
    const auto sourceID = source_->id;
    // The calls model owns this merge: keeping it alive keeps the merge alive to its end.
    calls_.flow().run(
        calls_.shared_from_this(),
        [service = calls_.service(), sourceID, targetID = target_->id](std::stop_token stop) {
            return Support::attempt([&] { service->mergeSessions(sourceID, targetID, stop); });
        },
        [self = this, sourceID, done = std::move(done)](Support::Outcome<Support::Done> outcome) mutable {
            if (!outcome.ok()) {
                std::string text = "Something went wrong \u2014 please try again.";
                try {
                    std::rethrow_exception(outcome.error);
                } catch (const ChannelsKit::ChannelsError& error) {
                    text = std::string(error.userMessage());
                } catch (...) {
                    // Any other failure keeps the general sentence above.
                }
                self->error_ = text;
                self->isMerging_ = false;
                Q_EMIT self->changed();
                if (done) {
                    done();
                }
                return;
            }
            self->source_.reset();
            self->target_.reset();
            Q_EMIT self->changed();
            auto& calls = self->calls_;
            if (calls.detail()->shows(sourceID)) {
                calls.detail()->close();
            }
            calls.load([self, done = std::move(done)] {
                self->isMerging_ = false;
                Q_EMIT self->changed();
                if (done) {
                    done();
                }
            });
        });
}

void ChannelCallMerge::refreshRows(const Support::Calendar& calendar)
{
    QList<HubListRow> rows;
    for (const auto& target : targets()) {
        rows.append({ mergeText(target.id),
            { mergeText(target.id), mergeText(target.title),
                mergeText(ChannelsKit::ChannelCallRules::sessionStartLabel(target.startedAt, calendar)) } });
    }
    targetRows_->setRows(std::move(rows));
}

void ChannelCallMerge::beginListed(const QString& sessionID)
{
    if (const auto* session = calls_.listedSession(sessionID.toStdString())) {
        begin(*session);
    }
}

void ChannelCallMerge::chooseTarget(const QString& sessionID)
{
    if (const auto* session = calls_.listedSession(sessionID.toStdString())) {
        selectTarget(*session);
    }
}

QVariantMap ChannelCallMerge::values() const
{
    QVariantMap values;
    if (!source_) {
        return values;
    }
    values["sourceTitle"] = mergeText(source_->title);
    values["hasTarget"] = target_.has_value();
    values["confirmation"] = target_
        ? mergeText(ChannelsKit::ChannelCallRules::mergeConfirmationText(source_->title, target_->title))
        : QString();
    values["error"] = mergeText(error_.value_or(""));
    values["isMerging"] = isMerging_;
    return values;
}

QObject* ChannelCallMerge::targetRowsModel() const
{
    return targetRows_;
}

} // namespace CorvelleUI
