#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "CorvelleUI/Channels/ChannelTimestamps.h"
#include "Support/AsyncFlow.h"

namespace CorvelleUI {

class ChannelContext;
class ChannelPageViewModel;

// The page's seen marker and the mentions of the user after it: the marker is stored locally and
// on the server, the server's record winning, and each change of the messages or of the marker
// counts the mentions again and tells the list. Made by the page, which it belongs to. UI thread.
class ChannelPageSeen final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int unseenMentionCount READ unseenMentionCount NOTIFY unseenMentionCountChanged)

public:
    // Counts the mentions among the messages the page already holds, with no marker yet.
    ChannelPageSeen(ChannelContext& context, ChannelPageViewModel& page);

    int unseenMentionCount() const { return unseenMentionCount_; }
    const std::optional<std::string>& marker() const { return marker_; }

    // Marks the newest message seen, locally at once and then on the server.
    Q_INVOKABLE void markSeen();
    void recount();
    // Marks seen while the chat is the tab shown, else counts again.
    void markSeenOrRecount();
    // A reload's last step: starts from the locally stored marker, reads the server's record and
    // calls `done` once it has been applied or has failed (not once the page is gone).
    void restore(std::optional<std::string> localMarker, std::function<void()> done);

Q_SIGNALS:
    void unseenMentionCountChanged();

private:
    void setUnseenMentionCount(int count);
    void write(const std::string& marker);

    ChannelContext& context_;
    ChannelPageViewModel& page_;
    int unseenMentionCount_ = 0;
    std::optional<std::string> marker_;
    // The visits marked on this page, so that a record of the visit read before one of them
    // cannot replace it.
    std::uint64_t marks_ = 0;
    ParsedTimestamps times_;
    Support::OwnerToken alive_;
};

} // namespace CorvelleUI
