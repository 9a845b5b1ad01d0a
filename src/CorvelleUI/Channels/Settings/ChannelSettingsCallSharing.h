#pragma once

#include <QObject>
#include <QString>

#include <set>
#include <string>

namespace CorvelleUI {

class ChannelSettingsViewModel;

// The user's own switch on each meeting type that shares by itself: whether their calls of it go
// to the channel without asking, kept on this computer alone. The meeting-type rows show it.
//
// UI thread. Owned by its settings model; the consents are read off the UI thread on its flow.
class ChannelSettingsCallSharing final : public QObject {
    Q_OBJECT

public:
    explicit ChannelSettingsCallSharing(ChannelSettingsViewModel& settings);

    // The types whose calls the user agreed to share unasked, as last read or set.
    const std::set<std::string>& sharesMyCalls() const { return sharesMyCalls_; }
    // Reads those consents of the listed types, off the UI thread; a load that lists other types
    // reads them again.
    void readSharesMyCalls();

    // Without the settings kept on this computer the switch shows off and changes nothing.
    Q_INVOKABLE void setSharesMyCalls(const QString& typeID, bool shares);

private:
    ChannelSettingsViewModel& settings_;
    std::set<std::string> sharesMyCalls_;
    // The types whose switch the user flipped here: a read answered later leaves them as flipped.
    std::set<std::string> flippedSharesMyCalls_;
};

} // namespace CorvelleUI
