#include "VoiceClient/RealtimeSessionPool.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "Support/Log.h"
#include "VoiceClient/RealtimeProtocol.h"

namespace VoiceClient {

namespace {

constexpr std::string_view timerQueueLabel = "corvelle.realtime.pool";
// Back-off after the first, second and every later consecutive failed warm-up.
constexpr std::array<int, 3> backoffSeconds { 0, 60, 300 };
// A maintenance tick pings every ready session quiet for this long. Ticks come one interval
// apart, so a session is rarely quiet past quietTimeBeforeLivenessCheck when a take comes, and
// one whose server went silently is replaced before a take would need it.
constexpr Support::Clock::Duration quietTimeBeforeTickCheck = quietTimeBeforeLivenessCheck / 2;

double seconds(Support::Clock::Duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

} // namespace

struct RealtimeSessionPool::Slot {
    std::string name;
    RealtimeConnectionFactory connect;
    std::function<std::string()> model;
    std::function<std::string(const std::string&)> makeConfig;
    std::function<RealtimeMintScope()> scope;

    std::shared_ptr<PooledRealtimeSession> ready;
    std::optional<Support::Date> refreshDeadline;
    bool building = false;
    // The session of the build in flight while it waits to be ready; the build's callbacks hold
    // it only weakly.
    std::shared_ptr<PooledRealtimeSession> warming;
    int consecutiveFailures = 0;
    std::optional<Support::Date> nextBuildAt;
};

struct RealtimeSessionPool::Effects {
    std::vector<std::shared_ptr<PooledRealtimeSession>> retire;
    std::vector<SlotID> build;
    bool startTicking = false;
    std::vector<std::string> log;
};

std::shared_ptr<RealtimeSessionPool> RealtimeSessionPool::create(Config config)
{
    return std::make_shared<RealtimeSessionPool>(Private {}, std::move(config));
}

Support::Url RealtimeSessionPool::textURL(const Support::Url& transcriptionURL, const std::string& model)
{
    auto withModel = transcriptionURL.withQueryItems({ { "model", model } });
    if (Support::Url::parse(withModel.string()))
        return withModel;
    return transcriptionURL.withPercentEncodedQuery(std::nullopt);
}

RealtimeSessionPool::RealtimeSessionPool(Private, Config config)
    : auth_(std::move(config.auth))
    , clock_(config.clock ? std::move(config.clock) : std::make_shared<Support::SystemClock>())
    , executor_(config.executor ? std::move(config.executor) : std::make_shared<Support::ThreadPoolExecutor>())
    , options_(config.options)
    , timerQueue_(config.timerQueue ? std::move(config.timerQueue)
                                    : std::make_shared<Support::SerialQueue>(std::string(timerQueueLabel), clock_))
{
    RealtimeConnectionFactory transcriptionConnect = config.connect;
    RealtimeConnectionFactory textConnect = config.textConnect;
    if (!transcriptionConnect) {
        transcriptionConnect = WebSocketRealtimeConnection::factory(config.sockets, config.transcriptionURL);
        if (!textConnect && config.textModel)
            textConnect = WebSocketRealtimeConnection::factory(
                config.sockets, textURL(config.transcriptionURL, config.textModel()));
    }

    transcription_ = std::make_unique<Slot>();
    transcription_->name = "transcription";
    transcription_->connect = std::move(transcriptionConnect);
    transcription_->model = config.transcriptionModel;
    transcription_->makeConfig = [](const std::string& model) {
        return transcriptionSessionUpdate(model, std::nullopt, std::nullopt, 300, 400);
    };
    transcription_->scope = [] { return RealtimeMintScope::transcription(); };

    if (textConnect && config.textModel) {
        text_ = std::make_unique<Slot>();
        text_->name = "text";
        text_->connect = std::move(textConnect);
        text_->model = config.textModel;
        text_->makeConfig = [](const std::string& model) { return textSessionUpdate(model); };
        text_->scope = [textModel = config.textModel] { return RealtimeMintScope::realtime(textModel()); };
    }
}

RealtimeSessionPool::~RealtimeSessionPool()
{
    maintainWork_.cancel();
    for (auto* slot : { transcription_.get(), text_.get() }) {
        if (!slot)
            continue;
        if (slot->ready)
            slot->ready->retire();
        if (slot->warming)
            slot->warming->retire();
    }
}

RealtimeSessionPool::Slot* RealtimeSessionPool::slot(SlotID id) const
{
    return id == SlotID::transcription ? transcription_.get() : text_.get();
}

Support::Date RealtimeSessionPool::now() const
{
    return clock_->now();
}

bool RealtimeSessionPool::isIdle(Support::Date now) const
{
    return !lastActivity_ || now.secondsSince(*lastActivity_) > seconds(options_.idleTimeout);
}

void RealtimeSessionPool::retireDueLocked(Slot& slot, Support::Date now, Effects& effects)
{
    if (slot.ready && slot.refreshDeadline && !(now < *slot.refreshDeadline)) {
        effects.retire.push_back(std::exchange(slot.ready, nullptr));
        slot.refreshDeadline.reset();
    }
}

void RealtimeSessionPool::ensureBuildingLocked(SlotID id, Support::Date now, Effects& effects)
{
    Slot* s = slot(id);
    if (!s || s->ready || s->building)
        return;
    if (s->nextBuildAt && now < *s->nextBuildAt)
        return;
    s->building = true;
    effects.build.push_back(id);
}

void RealtimeSessionPool::ensureMaintainingLocked(Effects& effects)
{
    if (options_.autoMaintain && !maintaining_) {
        maintaining_ = true;
        effects.startTicking = true;
    }
}

void RealtimeSessionPool::recordWarmFailureLocked(Slot& slot, Support::Date now)
{
    int n = ++slot.consecutiveFailures;
    int delay = backoffSeconds[static_cast<std::size_t>(std::min(n - 1, 2))];
    if (delay > 0)
        slot.nextBuildAt = now.addingSeconds(delay);
    else
        slot.nextBuildAt.reset();
    Support::Log::info("Corvelle realtime pool warm-failed slot={} n={} backoff={}s", slot.name, n, delay);
}

void RealtimeSessionPool::apply(Effects& effects)
{
    for (auto& session : effects.retire)
        session->retire();
    std::weak_ptr<RealtimeSessionPool> weak = weak_from_this();
    for (SlotID id : effects.build) {
        executor_->spawn([weak, id](std::stop_token stop) {
            if (auto self = weak.lock())
                self->build(id, stop);
        });
    }
    if (effects.startTicking)
        scheduleTick();
}

void RealtimeSessionPool::prewarm()
{
    Effects effects;
    {
        std::lock_guard lock(mutex_);
        auto t = now();
        lastActivity_ = t;
        ensureMaintainingLocked(effects);
        for (SlotID id : { SlotID::transcription, SlotID::text }) {
            if (Slot* s = slot(id)) {
                retireDueLocked(*s, t, effects);
                ensureBuildingLocked(id, t, effects);
            }
        }
    }
    apply(effects);
}

std::shared_ptr<PooledRealtimeSession> RealtimeSessionPool::take(SlotID id)
{
    struct Result {
        std::mutex mutex;
        std::condition_variable changed;
        bool decided = false;
        std::shared_ptr<PooledRealtimeSession> session;
    };
    auto result = std::make_shared<Result>();
    take(id, [result](std::shared_ptr<PooledRealtimeSession> session) {
        {
            std::lock_guard lock(result->mutex);
            result->decided = true;
            result->session = std::move(session);
        }
        result->changed.notify_all();
    });
    std::unique_lock lock(result->mutex);
    result->changed.wait(lock, [&] { return result->decided; });
    return std::move(result->session);
}

void RealtimeSessionPool::take(SlotID id, TakeHandler done)
{
    auto session = takeReady(id);
    if (!session) {
        done(nullptr);
        return;
    }
    std::string name = slot(id)->name;
    // The check holds the session until it is decided: nobody else does meanwhile.
    session->confirmAlive([session, done = std::move(done), name](bool alive) {
        if (alive) {
            done(session);
            return;
        }
        Support::Log::info("Corvelle realtime pool unanswered slot={}", name);
        session->retire();
        done(nullptr);
    });
}

std::shared_ptr<PooledRealtimeSession> RealtimeSessionPool::takeReady(SlotID id)
{
    Effects effects;
    std::shared_ptr<PooledRealtimeSession> result;
    {
        std::lock_guard lock(mutex_);
        auto t = now();
        lastActivity_ = t;
        ensureMaintainingLocked(effects);
        for (Slot* s : { transcription_.get(), text_.get() })
            if (s)
                retireDueLocked(*s, t, effects);
        if (Slot* s = slot(id)) {
            result = std::exchange(s->ready, nullptr);
            s->refreshDeadline.reset();
        }
        ensureBuildingLocked(SlotID::transcription, t, effects);
        ensureBuildingLocked(SlotID::text, t, effects);
    }
    apply(effects);
    return result;
}

void RealtimeSessionPool::build(SlotID id, std::stop_token stop)
{
    Slot* s = slot(id);
    // The slot's functions never change after construction, so they are read without the lock.
    auto mint = auth_ ? auth_->mint(RealtimeMintPurpose::dictation, s->scope(), stop) : std::nullopt;
    std::shared_ptr<RealtimeConnection> conn;
    if (mint)
        conn = s->connect(mint->value);
    if (!conn) {
        install(id, nullptr);
        return;
    }
    auto mintedAt = now();
    auto config = s->makeConfig(s->model ? s->model() : std::string());
    auto session = PooledRealtimeSession::create(
        std::move(mint->value), mint->expiresAt, mintedAt, std::move(conn), std::move(config), timerQueue_);
    {
        std::lock_guard lock(mutex_);
        s->warming = session;
    }
    session->open();
    std::weak_ptr<RealtimeSessionPool> weakPool = weak_from_this();
    std::weak_ptr<PooledRealtimeSession> weakSession = session;
    session->awaitReady(options_.readyTimeout, [weakPool, weakSession, id](bool ready) {
        auto self = weakPool.lock();
        auto session = weakSession.lock();
        if (!self || !session)
            return;
        if (!ready) {
            session->retire();
            session.reset();
        }
        self->install(id, std::move(session));
    });
}

void RealtimeSessionPool::install(SlotID id, std::shared_ptr<PooledRealtimeSession> session)
{
    Slot* s = slot(id);
    Effects effects;
    {
        std::lock_guard lock(mutex_);
        s->warming.reset();
        if (!session) {
            s->building = false;
            recordWarmFailureLocked(*s, now());
            return;
        }
        if (isIdle(now()) || s->ready) {
            s->building = false;
            effects.retire.push_back(session);
        }
    }
    if (!effects.retire.empty()) {
        apply(effects);
        return;
    }

    // `building` stays set until the session is installed, so no second build starts meanwhile.
    std::weak_ptr<RealtimeSessionPool> weakPool = weak_from_this();
    std::weak_ptr<PooledRealtimeSession> weakSession = session;
    bool alive = session->setOnDeadWhileWarm([weakPool, weakSession, id] {
        auto self = weakPool.lock();
        auto dead = weakSession.lock();
        if (self && dead)
            self->sessionDied(id, dead);
    });
    if (!alive) {
        session->retire();
        std::lock_guard lock(mutex_);
        s->building = false;
        recordWarmFailureLocked(*s, now());
        return;
    }

    std::lock_guard lock(mutex_);
    s->building = false;
    s->consecutiveFailures = 0;
    s->nextBuildAt.reset();
    s->ready = session;
    s->refreshDeadline.reset();
    if (session->expiresAt()) {
        double lifetime = session->expiresAt()->secondsSince(session->mintedAt());
        if (lifetime > 0)
            s->refreshDeadline = session->mintedAt().addingSeconds(lifetime * options_.refreshFraction);
    }
}

void RealtimeSessionPool::sessionDied(SlotID id, const std::shared_ptr<PooledRealtimeSession>& session)
{
    Effects effects;
    {
        std::lock_guard lock(mutex_);
        Slot* s = slot(id);
        if (s->ready != session)
            return;
        effects.retire.push_back(std::exchange(s->ready, nullptr));
        s->refreshDeadline.reset();
        ensureBuildingLocked(id, now(), effects);
    }
    apply(effects);
}

void RealtimeSessionPool::scheduleTick()
{
    std::weak_ptr<RealtimeSessionPool> weak = weak_from_this();
    auto work = timerQueue_->asyncAfter(options_.maintainInterval, [weak] {
        auto self = weak.lock();
        if (self && self->maintainTick())
            self->scheduleTick();
    });
    std::lock_guard lock(mutex_);
    maintainWork_ = work;
}

bool RealtimeSessionPool::maintainTick()
{
    Effects effects;
    std::vector<std::pair<SlotID, std::shared_ptr<PooledRealtimeSession>>> quiet;
    bool keepGoing = true;
    {
        std::lock_guard lock(mutex_);
        auto t = now();
        if (isIdle(t)) {
            for (Slot* s : { transcription_.get(), text_.get() }) {
                if (s && s->ready) {
                    effects.retire.push_back(std::exchange(s->ready, nullptr));
                    s->refreshDeadline.reset();
                }
            }
            maintaining_ = false;
            keepGoing = false;
        } else {
            for (SlotID id : { SlotID::transcription, SlotID::text }) {
                if (Slot* s = slot(id)) {
                    retireDueLocked(*s, t, effects);
                    ensureBuildingLocked(id, t, effects);
                    if (s->ready)
                        quiet.emplace_back(id, s->ready);
                }
            }
        }
    }
    apply(effects);
    // A session that does not answer reports its death to the pool like one whose socket
    // ended (sessionDied): it leaves its slot and is rebuilt at once.
    for (auto& [id, session] : quiet) {
        std::string name = slot(id)->name;
        session->confirmAliveIfQuietFor(quietTimeBeforeTickCheck, [name](bool alive) {
            if (!alive)
                Support::Log::info("Corvelle realtime pool unanswered slot={}", name);
        });
    }
    return keepGoing;
}

bool RealtimeSessionPool::hasReadySession(SlotID id) const
{
    std::lock_guard lock(mutex_);
    Slot* s = slot(id);
    return s && s->ready;
}

bool RealtimeSessionPool::isBuilding(SlotID id) const
{
    std::lock_guard lock(mutex_);
    Slot* s = slot(id);
    return s && s->building;
}

bool RealtimeSessionPool::isMaintaining() const
{
    std::lock_guard lock(mutex_);
    return maintaining_;
}

int RealtimeSessionPool::consecutiveFailures(SlotID id) const
{
    std::lock_guard lock(mutex_);
    Slot* s = slot(id);
    return s ? s->consecutiveFailures : 0;
}

std::optional<Support::Date> RealtimeSessionPool::refreshDeadline(SlotID id) const
{
    std::lock_guard lock(mutex_);
    Slot* s = slot(id);
    return s ? s->refreshDeadline : std::nullopt;
}

} // namespace VoiceClient
