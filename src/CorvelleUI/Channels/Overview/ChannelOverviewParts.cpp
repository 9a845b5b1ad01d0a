#include "CorvelleUI/Channels/Overview/ChannelOverviewParts.h"

#include <string_view>
#include <utility>

#include "CorvelleUI/Channels/ChannelTimestamps.h"
#include "CorvelleUI/Channels/Overview/ChannelOverviewViewModel.h"

namespace CorvelleUI {

// --- Save state -------------------------------------------------------------------------------

void ChannelOverviewSaveState::begin()
{
    isSaving_ = true;
    saveError_.reset();
    conflict_ = false;
    Q_EMIT changed();
}

void ChannelOverviewSaveState::fail(std::string reason)
{
    saveError_ = std::move(reason);
    isSaving_ = false;
    Q_EMIT changed();
}

void ChannelOverviewSaveState::refuse()
{
    conflict_ = true;
    isSaving_ = false;
    Q_EMIT changed();
}

void ChannelOverviewSaveState::finish()
{
    isSaving_ = false;
    Q_EMIT changed();
}

void ChannelOverviewSaveState::settle()
{
    conflict_ = false;
    saveError_.reset();
    Q_EMIT changed();
}

void ChannelOverviewSaveState::markConflict()
{
    conflict_ = true;
    Q_EMIT changed();
}

void ChannelOverviewSaveState::report(std::string reason)
{
    saveError_ = std::move(reason);
    Q_EMIT changed();
}

void ChannelOverviewSaveState::dismissConflict()
{
    if (!conflict_) {
        return;
    }
    conflict_ = false;
    Q_EMIT changed();
}

// --- Starter ----------------------------------------------------------------------------------

ChannelOverviewStarter::ChannelOverviewStarter(ChannelOverviewViewModel& overview)
    : overview_(overview)
    , lastShown_(shown())
{
    connect(&overview_, &ChannelOverviewViewModel::pageChanged, this, &ChannelOverviewStarter::recheck);
    connect(&overview_, &ChannelOverviewViewModel::draftChanged, this, &ChannelOverviewStarter::recheck);
}

bool ChannelOverviewStarter::shown() const
{
    return !overview_.pageExists() && !hasStartedWriting_ && overview_.draft().empty();
}

void ChannelOverviewStarter::recheck()
{
    const bool now = shown();
    if (now == lastShown_) {
        return;
    }
    lastShown_ = now;
    Q_EMIT changed();
}

void ChannelOverviewStarter::useTemplate()
{
    hasStartedWriting_ = true;
    overview_.beginWriting(welcomeTemplate(overview_.channel().name));
    Q_EMIT changed();
}

void ChannelOverviewStarter::startBlank()
{
    hasStartedWriting_ = true;
    overview_.beginWriting(std::nullopt);
    Q_EMIT changed();
}

std::string ChannelOverviewStarter::welcomeTemplate(const std::string& channelName)
{
    return "# Welcome to #" + channelName
        + "\n\n## What this space is for\n\n## How we work\nSet up meeting types in Settings so every call lands "
          "with the right lens.\n\n## Links";
}

// --- Edited by --------------------------------------------------------------------------------

ChannelOverviewEditedBy::ChannelOverviewEditedBy(
    std::map<std::string, std::string> knownEmails, std::shared_ptr<Support::Clock> clock, Resolver resolver)
    : knownEmails_(std::move(knownEmails))
    , clock_(std::move(clock))
    , resolver_(std::move(resolver))
{
}

void ChannelOverviewEditedBy::setStamp(std::optional<Stamp> stamp)
{
    stamp_ = std::move(stamp);
    Q_EMIT changed();
}

std::optional<std::string> ChannelOverviewEditedBy::nameFromEmail(const std::optional<std::string>& email)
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

std::string ChannelOverviewEditedBy::agoLabel(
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

std::string ChannelOverviewEditedBy::editedLine(const std::optional<std::string>& name, const std::string& time)
{
    if (name && !name->empty()) {
        return "Edited by " + *name + " \u00B7 " + time;
    }
    return "Edited " + time;
}

std::optional<std::string> ChannelOverviewEditedBy::line(Support::Date now) const
{
    if (!stamp_) {
        return std::nullopt;
    }
    std::optional<std::string> name;
    if (stamp_->updatedBy) {
        const auto resolved = resolver_ ? resolver_(*stamp_->updatedBy) : std::nullopt;
        if (resolved) {
            name = nameFromEmail(resolved);
        } else if (const auto found = knownEmails_.find(*stamp_->updatedBy); found != knownEmails_.end()) {
            name = nameFromEmail(found->second);
        }
    }
    return editedLine(name, agoLabel(stamp_->updatedAt, now, Support::Calendar::current()));
}

QString ChannelOverviewEditedBy::lineNow() const
{
    const auto now = clock_ ? clock_->now() : Support::Date::now();
    return QString::fromStdString(line(now).value_or(std::string()));
}

} // namespace CorvelleUI
