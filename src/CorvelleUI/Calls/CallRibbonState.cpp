#include "CorvelleUI/Calls/CallRibbonState.h"

#include <algorithm>
#include <array>
#include <utility>

#include <QVariantMap>

namespace CorvelleUI {
namespace {

// Spaces and tabs only: a meeting title's line breaks are kept.
std::string_view ribbonTrimmedOfBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

struct RibbonTypeColor {
    std::string_view token;
    float red;
    float green;
    float blue;
};

constexpr std::array<RibbonTypeColor, 5> ribbonTypeColors { {
    { "plum", 0.56F, 0.36F, 0.72F },
    { "gold", 0.85F, 0.62F, 0.22F },
    { "teal", 0.2F, 0.62F, 0.6F },
    { "rose", 0.85F, 0.38F, 0.5F },
    { "sage", 0.45F, 0.62F, 0.45F },
} };

QString ribbonText(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

std::string CallRibbonState::headline() const
{
    std::string text = "# " + channelName;
    if (const auto title = ribbonTrimmedOfBlanks(meetingTitle); !title.empty()) {
        text += " · ";
        text += title;
    }
    return text;
}

std::string CallRibbonState::accessibilityLabel() const
{
    std::string label = headline();
    if (typeName) {
        label += ", " + *typeName;
    }
    for (const PresenceDot& dot : presence) {
        label += ", " + dot.recordingLabel();
    }
    return label;
}

QColor CallRibbonState::color(std::string_view token)
{
    for (const RibbonTypeColor& entry : ribbonTypeColors) {
        if (entry.token == token) {
            return QColor::fromRgbF(entry.red, entry.green, entry.blue);
        }
    }
    return QColor::fromRgbF(0.42F, 0.34F, 0.86F);
}

std::vector<CallRibbonState::PresenceDot> CallRibbonState::otherPresence(
    std::vector<PresenceDot> dots, std::string_view userID)
{
    std::erase_if(dots, [&](const PresenceDot& dot) { return dot.userID == userID; });
    // std::string compares as unsigned bytes, which for UTF-8 is code point order.
    std::stable_sort(
        dots.begin(), dots.end(), [](const PresenceDot& a, const PresenceDot& b) { return a.name < b.name; });
    return dots;
}

QString CallRibbonState::headlineText() const
{
    return ribbonText(headline());
}

QString CallRibbonState::typeNameText() const
{
    return typeName ? ribbonText(*typeName) : QString();
}

QString CallRibbonState::typeEmojiText() const
{
    return typeEmoji ? ribbonText(*typeEmoji) : QString();
}

QVariantList CallRibbonState::presenceList() const
{
    QVariantList list;
    for (const PresenceDot& dot : presence) {
        list.append(QVariantMap { { QStringLiteral("userID"), ribbonText(dot.userID) },
            { QStringLiteral("name"), ribbonText(dot.name) },
            { QStringLiteral("recordingLabel"), ribbonText(dot.recordingLabel()) } });
    }
    return list;
}

QVariantList CallRibbonState::alternativeList() const
{
    QVariantList list;
    for (const MeetingChoice& choice : alternatives) {
        list.append(QVariantMap { { QStringLiteral("meetingID"), ribbonText(choice.meetingID) },
            { QStringLiteral("title"), ribbonText(choice.title) } });
    }
    return list;
}

QStringList CallRibbonState::agendaItemList() const
{
    QStringList list;
    for (const std::string& item : agendaItems) {
        list.append(ribbonText(item));
    }
    return list;
}

QString CallRibbonState::accessibilityLabelText() const
{
    return ribbonText(accessibilityLabel());
}

QString CallRibbonState::notThisMeetingText()
{
    return QString::fromUtf8(notThisMeetingLabel.data(), static_cast<qsizetype>(notThisMeetingLabel.size()));
}

} // namespace CorvelleUI
