#include "CorvelleUI/Channels/ChannelLivePad.h"

#include <algorithm>

#include <string>

namespace CorvelleUI {

namespace ChannelLivePad {

bool shouldShow(bool hasAgenda, std::int64_t nextSteps, std::int64_t decisions)
{
    return hasAgenda || nextSteps >= 1 || decisions >= 1;
}

ChannelLivePadQuality quality(bool audioWatchdogFired, bool coverageBelowFloor)
{
    return audioWatchdogFired || coverageBelowFloor ? ChannelLivePadQuality::degraded : ChannelLivePadQuality::ok;
}

std::int64_t bulletCount(const CallPipeline::LiveNote& note, CallPipeline::LiveNote::Section section)
{
    const auto block = std::find_if(note.blocks.begin(), note.blocks.end(),
        [&](const CallPipeline::LiveNote::Block& candidate) { return candidate.section == section; });
    return block == note.blocks.end() ? 0 : static_cast<std::int64_t>(block->bullets.size());
}

std::pair<std::int64_t, std::int64_t> counts(const CallPipeline::LiveNote& note)
{
    return { bulletCount(note, CallPipeline::LiveNote::Section::nextSteps),
        bulletCount(note, CallPipeline::LiveNote::Section::decisions) };
}

std::string outcomePhrase(std::int64_t nextSteps, std::int64_t decisions)
{
    return std::to_string(nextSteps) + (nextSteps == 1 ? " next step" : " next steps") + " · "
        + std::to_string(decisions) + (decisions == 1 ? " decision" : " decisions");
}

std::string agendaPhrase(std::int64_t covered, std::int64_t total)
{
    return std::to_string(covered) + " of " + std::to_string(total) + " agenda covered";
}

std::string effectivenessLine(
    std::int64_t nextSteps, std::int64_t decisions, std::int64_t agendaTotal, std::int64_t covered)
{
    std::string line;
    if (nextSteps > 0 || decisions >= 1) {
        line = outcomePhrase(nextSteps, decisions);
    }
    if (agendaTotal >= 1) {
        line += line.empty() ? "" : " · ";
        line += agendaPhrase(covered, agendaTotal);
    }
    return line;
}

std::string qualityHelp(ChannelLivePadQuality quality)
{
    return quality == ChannelLivePadQuality::ok ? "Live signals look healthy" : "Audio or transcript may be degraded.";
}

std::string itemAccessibilityLabel(const std::string& item, bool covered)
{
    return item + (covered ? ", covered" : ", not covered");
}

std::int64_t coveredCount(const std::vector<bool>& coveredFlags, std::size_t agendaCount)
{
    const auto end = coveredFlags.begin() + static_cast<std::ptrdiff_t>(std::min(agendaCount, coveredFlags.size()));
    return std::count(coveredFlags.begin(), end, true);
}

bool shownCovered(const std::map<int, bool>& manualChecks, const std::vector<bool>& coveredFlags, int index)
{
    if (auto it = manualChecks.find(index); it != manualChecks.end()) {
        return it->second;
    }
    return index >= 0 && static_cast<std::size_t>(index) < coveredFlags.size()
        && coveredFlags[static_cast<std::size_t>(index)];
}

} // namespace ChannelLivePad

ChannelLivePadState::ChannelLivePadState(QObject* parent)
    : QObject(parent)
{
}

void ChannelLivePadState::setAgendaItems(const QStringList& items)
{
    if (items == agendaItems_) {
        return;
    }
    agendaItems_ = items;
    announce();
}

QVariantList ChannelLivePadState::coveredFlagList() const
{
    QVariantList list;
    for (bool flag : coveredFlags_) {
        list.append(flag);
    }
    return list;
}

void ChannelLivePadState::setCoveredFlagList(const QVariantList& flags)
{
    std::vector<bool> values;
    for (const QVariant& flag : flags) {
        values.push_back(flag.toBool());
    }
    setCoveredFlags(std::move(values));
}

void ChannelLivePadState::setCoveredFlags(std::vector<bool> flags)
{
    if (flags == coveredFlags_) {
        return;
    }
    coveredFlags_ = std::move(flags);
    announce();
}

void ChannelLivePadState::setNextSteps(int count)
{
    if (count == nextSteps_) {
        return;
    }
    nextSteps_ = count;
    announce();
}

void ChannelLivePadState::setDecisions(int count)
{
    if (count == decisions_) {
        return;
    }
    decisions_ = count;
    announce();
}

void ChannelLivePadState::setDegraded(bool degraded)
{
    if (degraded == degraded_) {
        return;
    }
    degraded_ = degraded;
    announce();
}

bool ChannelLivePadState::isCovered(int index) const
{
    return ChannelLivePad::shownCovered(manualChecks_, coveredFlags_, index);
}

void ChannelLivePadState::toggle(int index)
{
    manualChecks_[index] = !isCovered(index);
    ++revision_;
    Q_EMIT shownChanged();
}

QString ChannelLivePadState::itemLabel(int index) const
{
    if (index < 0 || index >= agendaItems_.size()) {
        return {};
    }
    return QString::fromStdString(
        ChannelLivePad::itemAccessibilityLabel(agendaItems_[index].toStdString(), isCovered(index)));
}

QColor ChannelLivePadState::okColor()
{
    static const QColor green = QColor::fromRgbF(0.36F, 0.7F, 0.46F);
    return green;
}

QColor ChannelLivePadState::degradedColor()
{
    static const QColor amber = QColor::fromRgbF(0.9F, 0.62F, 0.2F);
    return amber;
}

QString ChannelLivePadState::effectivenessLineText() const
{
    const auto total = static_cast<std::size_t>(agendaItems_.size());
    return QString::fromStdString(ChannelLivePad::effectivenessLine(
        nextSteps_, decisions_, static_cast<std::int64_t>(total), ChannelLivePad::coveredCount(coveredFlags_, total)));
}

QString ChannelLivePadState::qualityHelpText() const
{
    return QString::fromStdString(ChannelLivePad::qualityHelp(ChannelLivePad::quality(degraded_, false)));
}

QColor ChannelLivePadState::qualityColor() const
{
    return degraded_ ? degradedColor() : okColor();
}

void ChannelLivePadState::announce()
{
    ++revision_;
    Q_EMIT inputsChanged();
    Q_EMIT shownChanged();
}

} // namespace CorvelleUI
