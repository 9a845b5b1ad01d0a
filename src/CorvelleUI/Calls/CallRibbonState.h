#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace CorvelleUI {

// The channel meeting a recorded call is anchored to, as the live-call panel's ribbon shows it:
// the channel and meeting, the meeting's type, who else of the channel records it now, the other
// meetings the call could move to, and the agenda. An immutable value: each change of the anchor
// makes a new one. Views read it as a `callRibbonState`, with the lists as plain maps.
struct CallRibbonState {
    Q_GADGET
    QML_VALUE_TYPE(callRibbonState)
    Q_PROPERTY(QString headline READ headlineText CONSTANT)
    Q_PROPERTY(QString typeName READ typeNameText CONSTANT)
    Q_PROPERTY(bool hasType READ hasType CONSTANT)
    Q_PROPERTY(QString typeEmoji READ typeEmojiText CONSTANT)
    Q_PROPERTY(QColor typeColor READ typeColor CONSTANT)
    // Each a map of `userID`, `name` and `recordingLabel`.
    Q_PROPERTY(QVariantList presence READ presenceList CONSTANT)
    // Each a map of `meetingID` and `title`.
    Q_PROPERTY(QVariantList alternatives READ alternativeList CONSTANT)
    Q_PROPERTY(QStringList agendaItems READ agendaItemList CONSTANT)
    Q_PROPERTY(QString accessibilityLabel READ accessibilityLabelText CONSTANT)
    Q_PROPERTY(QString notThisMeeting READ notThisMeetingText CONSTANT)

public:
    struct PresenceDot {
        std::string userID;
        std::string name;
        // "<name> recording": the dot's spoken label.
        std::string recordingLabel() const { return name + " recording"; }
        const std::string& id() const { return userID; }
        bool operator==(const PresenceDot&) const = default;
    };

    struct MeetingChoice {
        std::string meetingID;
        std::string title;
        const std::string& id() const { return meetingID; }
        bool operator==(const MeetingChoice&) const = default;
    };

    std::string channelName;
    std::string meetingTitle;
    std::optional<std::string> typeName;
    std::optional<std::string> typeEmoji;
    // The meeting type's colour token; the builder gives "royal" to a meeting without a type.
    std::string typeColorToken;
    std::vector<PresenceDot> presence;
    std::vector<MeetingChoice> alternatives;
    std::vector<std::string> agendaItems;

    bool operator==(const CallRibbonState&) const = default;

    static constexpr std::string_view notThisMeetingLabel = "Not this meeting?";

    // "# <channel>", then " · <title>" when the title, trimmed of spaces and tabs (not line
    // breaks), is not empty. The channel name is shown as given.
    std::string headline() const;
    bool hasAlternatives() const { return !alternatives.empty(); }
    // The ribbon's spoken label: the headline, the type name, and each "<name> recording", joined
    // with ", ".
    std::string accessibilityLabel() const;
    // The colour of a type token, matched exactly (no case folding, no trimming); any other token
    // gives the default violet.
    static QColor color(std::string_view token);
    // The dots of everyone but `userID`, sorted by name in byte order; equal names keep their order.
    static std::vector<PresenceDot> otherPresence(std::vector<PresenceDot> dots, std::string_view userID);

private:
    QString headlineText() const;
    QString typeNameText() const;
    bool hasType() const { return typeName.has_value(); }
    QString typeEmojiText() const;
    QColor typeColor() const { return color(typeColorToken); }
    QVariantList presenceList() const;
    QVariantList alternativeList() const;
    QStringList agendaItemList() const;
    QString accessibilityLabelText() const;
    static QString notThisMeetingText();
};

} // namespace CorvelleUI
