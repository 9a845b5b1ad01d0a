#pragma once

#include <functional>
#include <vector>

#include "ChannelsKit/ChannelRows.h"
#include "ChannelsKit/RealtimeFrames.h"
#include "ChannelsKit/SessionRows.h"

namespace ChannelsKit {

enum class RealtimeConnectionState { connecting, connected, degraded, disconnected };

// How a channel page holds its live feed: it sets the callbacks before `start` and calls
// `stop` when the feed is no longer wanted. The callbacks run on the feed's own queue, never on
// the UI thread; receivers hop to the UI thread themselves.
class ChannelRealtime {
public:
    using MessageCallback = std::function<void(const ChannelMessage&)>;
    using RecordingCallback = std::function<void(const ChannelRecording&)>;
    using StateCallback = std::function<void(RealtimeConnectionState)>;
    // A task of the channel inserted or updated; `deleted` when its record carries a
    // "deleted_at" (a soft delete).
    using TaskCallback = std::function<void(const ChannelTask& task, bool deleted)>;

    virtual ~ChannelRealtime() = default;

    virtual MessageCallback onMessageInsert() const = 0;
    virtual void setOnMessageInsert(MessageCallback callback) = 0;
    virtual RecordingCallback onRecordingInsert() const = 0;
    virtual void setOnRecordingInsert(RecordingCallback callback) = 0;
    virtual StateCallback connectionState() const = 0;
    virtual void setConnectionState(StateCallback callback) = 0;
    // Feeds that carry no task changes keep the default: none is ever delivered.
    virtual TaskCallback onTaskChange() const { return {}; }
    virtual void setOnTaskChange(TaskCallback) {}
    // Both return at once.
    virtual void start(std::vector<RealtimeTopic> topics) = 0;
    virtual void stop() = 0;
};

// The application's hold on a recorded call's presence: stopped before another is set, and when
// the call ends.
class PresenceConnection {
public:
    virtual ~PresenceConnection() = default;
    virtual void stop() = 0;
};

} // namespace ChannelsKit
