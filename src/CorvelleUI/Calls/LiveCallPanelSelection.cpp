#include "CorvelleUI/Calls/LiveCallPanelSelection.h"

#include <array>
#include <limits>
#include <utility>

#include <QVariantMap>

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

void LiveCallPanelSelection::setRibbon(std::optional<CallRibbonState> ribbon)
{
    ribbon_ = std::move(ribbon);
    Q_EMIT changed();
}

void LiveCallPanelSelection::setAdHocShareTargets(std::vector<ChannelShareTarget> targets)
{
    adHocShareTargets_ = std::move(targets);
    Q_EMIT changed();
}

QVariantList LiveCallPanelSelection::adHocShareTargetList() const
{
    QVariantList list;
    for (const ChannelShareTarget& target : adHocShareTargets_) {
        QVariantList types;
        for (const ChannelShareType& type : target.types) {
            const std::string title = type.emoji ? *type.emoji + " " + type.name : type.name;
            types.append(QVariantMap { { QStringLiteral("id"), QString::fromStdString(type.id()) },
                { QStringLiteral("typeID"), QString::fromStdString(type.typeID.value_or("")) },
                { QStringLiteral("hasTypeID"), type.typeID.has_value() },
                { QStringLiteral("title"), QString::fromStdString(title) } });
        }
        list.append(QVariantMap { { QStringLiteral("channelID"), QString::fromStdString(target.channelID) },
            { QStringLiteral("title"), QString::fromStdString("#" + target.channelName) },
            { QStringLiteral("types"), types } });
    }
    return list;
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

std::string CollapsedChipText::panelAccessibilityLabel(bool paused, long long seconds)
{
    const std::string clock = CharacterKit::ElapsedFormat::clock(seconds);
    return paused ? "Recording paused at " + clock : "Recording, " + clock + " elapsed";
}

QString CollapsedChipText::panelAccessibilityText(bool paused, int seconds) const
{
    return QString::fromStdString(panelAccessibilityLabel(paused, seconds));
}

} // namespace CorvelleUI
