#include "CorvelleUI/Calls/LiveCallPanelSelection.h"

#include <array>
#include <limits>
#include <utility>

#include "CharacterKit/ElapsedFormat.h"

namespace CorvelleUI {
namespace {

constexpr std::array<std::pair<LiveCallTab, std::string_view>, 3> tabs { {
    { LiveCallTab::notes, "notes" },
    { LiveCallTab::mynotes, "mynotes" },
    { LiveCallTab::ask, "ask" },
} };

} // namespace

std::string_view toString(LiveCallTab tab)
{
    return tabs.at(static_cast<std::size_t>(tab)).second;
}

std::optional<LiveCallTab> liveCallTabFromString(std::string_view raw)
{
    for (const auto& [tab, text] : tabs) {
        if (text == raw) {
            return tab;
        }
    }
    return std::nullopt;
}

LiveCallPanelSelection::LiveCallPanelSelection(QObject* parent)
    : QObject(parent)
{
}

void LiveCallPanelSelection::setTab(LiveCallTab tab)
{
    tab_ = tab;
    Q_EMIT changed();
}

void LiveCallPanelSelection::setRecordingSeconds(long long seconds)
{
    recordingSeconds_ = seconds < 0 ? 0 : seconds;
    Q_EMIT changed();
}

void LiveCallPanelSelection::setPaused(bool paused)
{
    paused_ = paused;
    Q_EMIT changed();
}

void LiveCallPanelSelection::setLensID(const QString& id)
{
    setLensID(id.isEmpty() ? std::nullopt : std::optional<std::string>(id.toStdString()));
}

void LiveCallPanelSelection::setLensID(std::optional<std::string> id)
{
    lensID_ = std::move(id);
    Q_EMIT changed();
}

void LiveCallPanelSelection::bumpShareRenderTick()
{
    ++shareRenderTick_;
    Q_EMIT changed();
}

void LiveCallPanelSelection::setAudioWatchdogFired(bool fired)
{
    audioWatchdogFired_ = fired;
    Q_EMIT changed();
}

void LiveCallPanelSelection::setLiveCoverageBelowFloor(bool below)
{
    liveCoverageBelowFloor_ = below;
    Q_EMIT changed();
}

QString LiveCallPanelSelection::tabText() const
{
    return QString::fromUtf8(toString(tab_).data());
}

void LiveCallPanelSelection::setTabText(const QString& raw)
{
    if (auto tab = liveCallTabFromString(raw.toStdString())) {
        setTab(*tab);
    }
}

int LiveCallPanelSelection::recordingSecondsValue() const
{
    return recordingSeconds_ > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                               : static_cast<int>(recordingSeconds_);
}

QString LiveCallPanelSelection::lensIDText() const
{
    return lensID_ ? QString::fromStdString(*lensID_) : QString();
}

std::string CollapsedChipText::label(bool paused, long long seconds)
{
    return paused ? "PAUSED" : "REC " + CharacterKit::ElapsedFormat::clock(seconds);
}

std::string CollapsedChipText::accessibilityLabel(bool paused, long long seconds)
{
    return paused ? "Recording paused at " + CharacterKit::ElapsedFormat::clock(seconds) + " — click to expand"
                  : "Recording — click to expand";
}

QString CollapsedChipText::labelText(bool paused, int seconds) const
{
    return QString::fromStdString(label(paused, seconds));
}

QString CollapsedChipText::accessibilityText(bool paused, int seconds) const
{
    return QString::fromStdString(accessibilityLabel(paused, seconds));
}

} // namespace CorvelleUI
