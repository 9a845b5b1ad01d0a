#include "ChannelsKit/ChannelRealtimeClient.h"

#include <algorithm>
#include <cmath>

#include "Support/Json.h"
#include "Support/Log.h"
#include "Support/Random.h"

namespace ChannelsKit {

namespace {

Support::Clock::Duration seconds(double value)
{
    return std::chrono::duration_cast<Support::Clock::Duration>(std::chrono::duration<double>(value));
}

// 1 s before the first attempt, then 2^(n-1) s; nothing beyond 64 attempts.
double reconnectDelay(int attempt)
{
    if (attempt < 1)
        return 1;
    if (attempt > 64)
        return 0;
    return std::ldexp(1.0, attempt - 1);
}

// A number in [0, 1) from the system's random source.
double randomFraction()
{
    std::uint64_t bits = 0;
    Support::fillSecureRandom(reinterpret_cast<std::uint8_t*>(&bits), sizeof bits);
    return std::ldexp(static_cast<double>(bits >> 11), -53);
}

std::string upper(std::string text)
{
    for (auto& character : text)
        if (character >= 'a' && character <= 'z')
            character = static_cast<char>(character - 'a' + 'A');
    return text;
}

} // namespace

std::shared_ptr<ChannelRealtimeClient> ChannelRealtimeClient::create(Configuration configuration)
{
    return std::shared_ptr<ChannelRealtimeClient>(new ChannelRealtimeClient(std::move(configuration)));
}

ChannelRealtimeClient::ChannelRealtimeClient(Configuration configuration)
    : configuration_(std::move(configuration))
{
    if (!configuration_.clock)
        configuration_.clock = std::make_shared<Support::SystemClock>();
    if (!configuration_.socketFactory)
        configuration_.socketFactory = WebSocketRealtimeSocket::factory();
    if (!configuration_.executor)
        configuration_.executor = std::make_shared<Support::ThreadPoolExecutor>(1);
    if (!configuration_.jitter)
        configuration_.jitter = randomFraction;
    q_ = std::make_shared<Support::SerialQueue>("corvelle.channel.realtime", configuration_.clock);
}

ChannelRealtimeClient::~ChannelRealtimeClient()
{
    // Nothing else holds the client now: work still queued holds it only weakly and ends there.
    heartbeatTimer_.reset();
    if (pendingJoinTimeout_)
        pendingJoinTimeout_->cancel();
    if (pendingReconnect_)
        pendingReconnect_->cancel();
    if (socket_)
        socket_->close();
    socket_.reset();
}

Support::Url ChannelRealtimeClient::makeSocketURL(const Support::Url& baseURL, const std::string& apikey)
{
    const auto url = baseURL.appendingPathComponent("realtime/v1/websocket")
                         .withQueryItems({ { "apikey", apikey }, { "vsn", "1.0.0" } });
    auto text = url.string();
    const auto colon = text.find(':');
    const bool plainLoopback = url.scheme() == "http" && url.isSecureOrLoopback();
    text.replace(0, colon, plainLoopback || url.scheme() == "ws" ? "ws" : "wss");
    return Support::Url::parse(text).value_or(url);
}

ChannelRealtime::MessageCallback ChannelRealtimeClient::onMessageInsert() const
{
    std::lock_guard lock(callbacksMutex_);
    return onMessageInsert_;
}

void ChannelRealtimeClient::setOnMessageInsert(MessageCallback callback)
{
    std::lock_guard lock(callbacksMutex_);
    onMessageInsert_ = std::move(callback);
}

ChannelRealtime::RecordingCallback ChannelRealtimeClient::onRecordingInsert() const
{
    std::lock_guard lock(callbacksMutex_);
    return onRecordingInsert_;
}

void ChannelRealtimeClient::setOnRecordingInsert(RecordingCallback callback)
{
    std::lock_guard lock(callbacksMutex_);
    onRecordingInsert_ = std::move(callback);
}

ChannelRealtime::StateCallback ChannelRealtimeClient::connectionState() const
{
    std::lock_guard lock(callbacksMutex_);
    return connectionState_;
}

void ChannelRealtimeClient::setConnectionState(StateCallback callback)
{
    std::lock_guard lock(callbacksMutex_);
    connectionState_ = std::move(callback);
}

ChannelRealtime::TaskCallback ChannelRealtimeClient::onTaskChange() const
{
    std::lock_guard lock(callbacksMutex_);
    return onTaskChange_;
}

void ChannelRealtimeClient::setOnTaskChange(TaskCallback callback)
{
    std::lock_guard lock(callbacksMutex_);
    onTaskChange_ = std::move(callback);
}

ChannelRealtimeClient::PresenceCallback ChannelRealtimeClient::onPresence() const
{
    std::lock_guard lock(callbacksMutex_);
    return onPresence_;
}

void ChannelRealtimeClient::setOnPresence(PresenceCallback callback)
{
    std::lock_guard lock(callbacksMutex_);
    onPresence_ = std::move(callback);
}

void ChannelRealtimeClient::start(std::vector<RealtimeTopic> topics)
{
    q_->async([self = shared_from_this(), topics = std::move(topics)]() mutable {
        self->topics_ = std::move(topics);
        self->active_ = true;
        self->reconnectAttempts_ = 0;
        self->report(RealtimeConnectionState::connecting);
        self->fetchIdentityThenOpen(self->generation_, /*reconnecting=*/false);
    });
}

void ChannelRealtimeClient::stop()
{
    q_->async([self = shared_from_this()] {
        self->active_ = false;
        ++self->generation_;
        self->tearDown();
        if (self->pendingReconnect_)
            self->pendingReconnect_->cancel();
        self->pendingReconnect_.reset();
        self->joinedTopics_.clear();
        self->joinRefs_.clear();
        self->presence_.clear();
        self->pendingPresence_.reset();
        self->report(RealtimeConnectionState::disconnected);
    });
}

void ChannelRealtimeClient::track(std::map<std::string, std::string> presence)
{
    q_->async([self = shared_from_this(), presence = std::move(presence)]() mutable {
        self->pendingPresence_ = std::move(presence);
        self->flushPresence();
    });
}

void ChannelRealtimeClient::fetchIdentityThenOpen(std::uint64_t generation, bool reconnecting)
{
    // Every attempt asks again, so a reconnect after the token expired presents a fresh one.
    std::weak_ptr<ChannelRealtimeClient> weak = weak_from_this();
    configuration_.executor->spawn(
        [weak, provider = configuration_.identity, q = q_, generation, reconnecting](std::stop_token stop) {
            std::optional<std::string> token;
            try {
                token = provider(stop).accessToken;
            } catch (...) {
                // Without a token the connection retries or gives up below, as a signed-out one does.
            }
            q->async([weak, token, generation, reconnecting] {
                auto self = weak.lock();
                if (!self || !self->active_ || self->generation_ != generation)
                    return;
                if (token)
                    self->openConnection(*token);
                else if (reconnecting)
                    self->scheduleReconnect(generation);
                else
                    self->giveUp();
            });
        });
}

void ChannelRealtimeClient::openConnection(const std::string& accessToken)
{
    if (!active_)
        return;
    tearDown();
    const auto generation = ++generation_;
    accessToken_ = accessToken;
    joinedTopics_.clear();
    joinRefs_.clear();
    presence_.clear();
    connectedSince_.reset();
    lastHeartbeatRef_.reset();
    heartbeatAnswered_ = true;
    socket_ = configuration_.socketFactory(configuration_.socketURL);
    socket_->connect();
    armReceive(generation, socket_);
    for (const auto& topic : topics_) {
        const auto ref = nextRef();
        joinRefs_[topic.name] = ref;
        sendFrame(makeJoinFrame(topic, accessToken, ref), generation);
    }
    startHeartbeat(generation);
    scheduleJoinTimeout(generation);
}

void ChannelRealtimeClient::armReceive(std::uint64_t generation, const std::shared_ptr<RealtimeSocket>& socket)
{
    std::weak_ptr<ChannelRealtimeClient> weak = weak_from_this();
    std::weak_ptr<RealtimeSocket> weakSocket = socket;
    socket->receive([weak, weakSocket, generation, q = q_](RealtimeSocket::Received received) {
        q->async([weak, weakSocket, generation, received = std::move(received)] {
            auto self = weak.lock();
            const auto socket = weakSocket.lock();
            if (!self || !socket || self->generation_ != generation || self->socket_ != socket)
                return;
            if (const auto* text = std::get_if<std::string>(&received)) {
                self->inbound(*text);
                if (self->generation_ == generation && self->socket_ == socket)
                    self->armReceive(generation, socket);
            } else {
                self->scheduleReconnect(generation);
            }
        });
    });
}

void ChannelRealtimeClient::sendFrame(std::string frame, std::uint64_t generation)
{
    if (!socket_ || generation_ != generation)
        return;
    std::weak_ptr<ChannelRealtimeClient> weak = weak_from_this();
    std::weak_ptr<RealtimeSocket> weakSocket = socket_;
    socket_->send(
        std::move(frame), [weak, weakSocket, generation, q = q_](std::optional<Support::WebSocketError> error) {
            if (!error)
                return;
            q->async([weak, weakSocket, generation] {
                auto self = weak.lock();
                const auto socket = weakSocket.lock();
                if (self && socket && self->generation_ == generation && self->socket_ == socket)
                    self->scheduleReconnect(generation);
            });
        });
}

void ChannelRealtimeClient::inbound(const std::string& text)
{
    if (!active_)
        return;
    const auto event = parseInbound(text);
    switch (event.kind) {
    case RealtimeInbound::Kind::reply: {
        if (event.topic == "phoenix") {
            if (lastHeartbeatRef_ && event.ref == *lastHeartbeatRef_)
                heartbeatAnswered_ = true;
            return;
        }
        const auto topic = std::find_if(topics_.begin(), topics_.end(),
            [&](const RealtimeTopic& candidate) { return candidate.name == event.topic; });
        const auto joinRef = joinRefs_.find(event.topic);
        if (topic == topics_.end() || joinRef == joinRefs_.end() || joinRef->second != event.ref)
            return;
        if (event.status != "ok") {
            scheduleReconnect(generation_);
            return;
        }
        joinedTopics_.insert(event.topic);
        flushPresence();
        if (joinedTopics_.size() == topics_.size()) {
            if (pendingJoinTimeout_)
                pendingJoinTimeout_->cancel();
            pendingJoinTimeout_.reset();
            connectedSince_ = configuration_.clock->monotonicNow();
            report(RealtimeConnectionState::connected);
        }
        return;
    }
    case RealtimeInbound::Kind::postgresChange:
        if (joinedTopics_.count(event.topic))
            deliverChange(event);
        return;
    case RealtimeInbound::Kind::presenceState:
    case RealtimeInbound::Kind::presenceDiff:
        if (joinedTopics_.count(event.topic))
            applyPresence(event);
        return;
    case RealtimeInbound::Kind::closed:
        // Only the close of a topic this connection joined ends it: a server that names another
        // topic says nothing about ours.
        if (joinedTopics_.count(event.topic))
            scheduleReconnect(generation_);
        return;
    case RealtimeInbound::Kind::ignored:
        return;
    }
}

void ChannelRealtimeClient::deliverChange(const RealtimeInbound& event)
{
    const auto type = upper(event.type);
    if (type != "INSERT" && !(type == "UPDATE" && event.table == "channel_tasks"))
        return;
    const auto& record = event.record;
    if (event.table == "channel_tasks") {
        const auto callback = onTaskChange();
        const auto row = Support::Json::decode<ChannelTask>(record);
        const auto deletedAt = record.find("deleted_at");
        if (callback && row)
            callback(*row, deletedAt != record.end() && !deletedAt->is_null());
    } else if (event.table == "channel_messages") {
        const auto callback = onMessageInsert();
        const auto row = Support::Json::decode<ChannelMessage>(record);
        if (callback && row)
            callback(*row);
    } else if (event.table == "channel_recordings") {
        const auto callback = onRecordingInsert();
        const auto row = Support::Json::decode<ChannelRecording>(record);
        if (callback && row)
            callback(*row);
    }
}

void ChannelRealtimeClient::applyPresence(const RealtimeInbound& event)
{
    // Past the bound only people already present are updated: a flood of joins cannot grow the
    // list, nor what every presence callback copies.
    auto store = [&](const PresenceEntry& entry) {
        if (presence_.size() < maxPresenceEntries || presence_.count(entry.key))
            presence_[entry.key] = entry;
    };
    if (event.kind == RealtimeInbound::Kind::presenceState) {
        presence_.clear();
        for (const auto& entry : event.entries)
            store(entry);
    } else {
        for (const auto& entry : event.leaves)
            presence_.erase(entry.key);
        for (const auto& entry : event.joins)
            store(entry);
    }
    emitPresence();
}

void ChannelRealtimeClient::flushPresence()
{
    if (!pendingPresence_ || topics_.empty())
        return;
    for (const auto& topic : topics_) {
        const auto joinRef = joinRefs_.find(topic.name);
        if (!topic.presence || !joinedTopics_.count(topic.name) || joinRef == joinRefs_.end())
            continue;
        const auto ref = nextRef();
        sendFrame(makePresenceFrame(topic.name, ref, joinRef->second, *pendingPresence_), generation_);
    }
}

void ChannelRealtimeClient::emitPresence()
{
    const auto callback = onPresence();
    if (!callback)
        return;
    std::vector<PresenceEntry> entries;
    for (const auto& [key, entry] : presence_)
        entries.push_back(entry);
    callback(entries);
}

void ChannelRealtimeClient::startHeartbeat(std::uint64_t generation)
{
    heartbeatTimer_.reset();
    if (!configuration_.schedulesTimers)
        return;
    std::weak_ptr<ChannelRealtimeClient> weak = weak_from_this();
    heartbeatTimer_
        = std::make_unique<Support::Timer>(q_, seconds(configuration_.heartbeatInterval), [weak, generation] {
              if (auto self = weak.lock())
                  self->heartbeatTick(generation);
          });
}

void ChannelRealtimeClient::heartbeatTick(std::uint64_t generation)
{
    if (generation_ != generation || !active_)
        return;
    if (lastHeartbeatRef_ && !heartbeatAnswered_) {
        // No reply to the last heartbeat within an interval: the connection is dead even though
        // no error came (a server gone silent, a dropped NAT flow).
        Support::Log::info("Channel realtime: no heartbeat reply, reconnecting");
        scheduleReconnect(generation);
        return;
    }
    const auto ref = nextRef();
    lastHeartbeatRef_ = ref;
    heartbeatAnswered_ = false;
    sendFrame(makeHeartbeatFrame(ref), generation);
}

void ChannelRealtimeClient::scheduleJoinTimeout(std::uint64_t generation)
{
    if (pendingJoinTimeout_)
        pendingJoinTimeout_->cancel();
    pendingJoinTimeout_.reset();
    if (!configuration_.schedulesTimers) {
        pendingJoinTimeout_ = Support::ScheduledWork();
        return;
    }
    std::weak_ptr<ChannelRealtimeClient> weak = weak_from_this();
    pendingJoinTimeout_ = q_->asyncAfter(seconds(configuration_.joinTimeout), [weak, generation] {
        auto self = weak.lock();
        if (!self)
            return;
        self->pendingJoinTimeout_.reset();
        if (self->active_ && self->generation_ == generation && self->joinedTopics_.size() < self->topics_.size())
            self->scheduleReconnect(generation);
    });
}

void ChannelRealtimeClient::scheduleReconnect(std::uint64_t generation)
{
    if (!active_ || generation_ != generation || pendingReconnect_)
        return;
    // A connection that stayed up for a while failed on its own: its reconnects count afresh.
    // One that failed sooner counts on, however its joins were answered.
    if (connectedSince_ && configuration_.clock->monotonicNow() - *connectedSince_ >= stableConnection)
        reconnectAttempts_ = 0;
    connectedSince_.reset();
    if (reconnectAttempts_ > 2) {
        giveUp();
        return;
    }
    const int attempt = ++reconnectAttempts_;
    tearDown();
    if (!configuration_.schedulesTimers) {
        pendingReconnect_ = Support::ScheduledWork();
        return;
    }
    std::weak_ptr<ChannelRealtimeClient> weak = weak_from_this();
    // Spread out, so that the clients of one server that dropped them all do not come back at once.
    const double jitter = std::clamp(configuration_.jitter(), 0.0, 1.0);
    pendingReconnect_ = q_->asyncAfter(seconds(reconnectDelay(attempt) * (1 + jitter / 2)), [weak, generation] {
        auto self = weak.lock();
        if (!self)
            return;
        self->pendingReconnect_.reset();
        if (!self->active_)
            return;
        self->report(RealtimeConnectionState::connecting);
        self->fetchIdentityThenOpen(generation, /*reconnecting=*/true);
    });
}

void ChannelRealtimeClient::giveUp()
{
    active_ = false;
    tearDown();
    if (pendingReconnect_)
        pendingReconnect_->cancel();
    pendingReconnect_.reset();
    report(RealtimeConnectionState::degraded);
}

void ChannelRealtimeClient::tearDown()
{
    heartbeatTimer_.reset();
    if (pendingJoinTimeout_)
        pendingJoinTimeout_->cancel();
    pendingJoinTimeout_.reset();
    if (socket_)
        socket_->close();
    socket_.reset();
}

void ChannelRealtimeClient::report(RealtimeConnectionState state)
{
    if (const auto callback = connectionState())
        callback(state);
}

std::string ChannelRealtimeClient::nextRef()
{
    return std::to_string(++refCounter_);
}

} // namespace ChannelsKit
