#include "CorvelleUI/Calls/LiveCallPanelState.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

#include <QVariantMap>

#include "CallPipeline/PautaCoverage.h"
#include "CorvelleUI/Calls/LiveTranscriptListModel.h"
#include "Support/Text.h"

namespace CorvelleUI {
namespace {

constexpr std::size_t liveCoverageCacheLimit = 256;

struct LiveCoverageCache {
    std::mutex mutex;
    std::unordered_map<std::string, std::vector<bool>> entries;
    std::atomic<std::int64_t> computations { 0 };
};

LiveCoverageCache& liveCoverageCache()
{
    static LiveCoverageCache cache;
    return cache;
}

} // namespace

LiveCallPanelState::LiveCallPanelState(
    std::shared_ptr<LiveCallPanelSelection> selection, QString initialNotes, Services services, QObject* parent)
    : QObject(parent)
    , selection_(std::move(selection))
    , notesText_(std::move(initialNotes))
    , services_(std::move(services))
{
    if (selection_) {
        // The note-now pause runs on the recording clock, and the lens title follows the pick.
        connect(selection_.get(), &LiveCallPanelSelection::changed, this, [this] {
            Q_EMIT noteNowChanged();
            Q_EMIT lensChanged();
        });
    }
}

LiveCallPanelState::~LiveCallPanelState()
{
    *alive_ = false;
}

void LiveCallPanelState::setNotesText(const QString& text)
{
    if (text == notesText_) {
        return;
    }
    notesText_ = text;
    Q_EMIT notesTextChanged();
    if (services_.notesChanged) {
        services_.notesChanged(notesText_);
    }
}

QString LiveCallPanelState::enhanceTitle() const
{
    switch (enhanceState_) {
    case EnhanceState::running:
        return QStringLiteral("Enhancing…");
    case EnhanceState::failed:
        return QStringLiteral("Couldn't enhance");
    case EnhanceState::idle:
        break;
    }
    return QStringLiteral("Enhance");
}

QString LiveCallPanelState::enhanceStateText() const
{
    switch (enhanceState_) {
    case EnhanceState::running:
        return QStringLiteral("running");
    case EnhanceState::failed:
        return QStringLiteral("failed");
    case EnhanceState::idle:
        break;
    }
    return QStringLiteral("idle");
}

void LiveCallPanelState::setEnhanceState(EnhanceState state)
{
    enhanceState_ = state;
    Q_EMIT enhanceStateChanged();
}

void LiveCallPanelState::enhance()
{
    if (enhanceState_ == EnhanceState::running) {
        return;
    }
    if (Support::Text::trimmed(notesText_.toStdString()).empty()) {
        return;
    }
    failedTimer_.reset();
    setEnhanceState(EnhanceState::running);
    const QString pressed = notesText_;
    if (!services_.enhance) {
        enhanceFinished(pressed, std::nullopt);
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    services_.enhance(pressed, [this, alive, pressed](std::optional<QString> result) {
        if (alive.lock() && *alive.lock()) {
            enhanceFinished(pressed, result);
        }
    });
}

void LiveCallPanelState::enhanceFinished(const QString& pressedNotes, const std::optional<QString>& result)
{
    if (notesText_ != pressedNotes) {
        // Typed while the rewrite ran: the typing wins and the rewrite is dropped.
        setEnhanceState(EnhanceState::idle);
        return;
    }
    if (result && !Support::Text::trimmed(result->toStdString()).empty()) {
        setNotesText(*result);
        setEnhanceState(EnhanceState::idle);
        return;
    }
    setEnhanceState(EnhanceState::failed);
    if (!services_.timers) {
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    failedTimer_ = services_.timers->schedule(failedResetSeconds, [this, alive] {
        if (alive.lock() && *alive.lock() && enhanceState_ == EnhanceState::failed) {
            setEnhanceState(EnhanceState::idle);
        }
    });
}

bool LiveCallPanelState::recentlyFired(std::optional<std::int64_t> firedAtSeconds, std::int64_t nowSeconds)
{
    return firedAtSeconds && nowSeconds - *firedAtSeconds < noteNowQuietSeconds;
}

bool LiveCallPanelState::noteNowRecent() const
{
    return recentlyFired(noteNowFiredAtSeconds_, selection_ ? selection_->recordingSeconds() : 0);
}

void LiveCallPanelState::noteNow()
{
    if (noteNowRecent()) {
        return;
    }
    if (services_.noteNow) {
        services_.noteNow();
    }
    noteNowFiredAtSeconds_ = selection_ ? selection_->recordingSeconds() : 0;
    Q_EMIT noteNowChanged();
}

void LiveCallPanelState::setTranscriptOpen(bool open)
{
    if (open == transcriptOpen_) {
        return;
    }
    transcriptOpen_ = open;
    Q_EMIT transcriptOpenChanged();
}

std::vector<LensChoice> LiveCallPanelState::currentLenses() const
{
    return services_.lenses ? services_.lenses() : std::vector<LensChoice> {};
}

bool LiveCallPanelState::lensSet() const
{
    return selection_ && selection_->lensID().has_value();
}

std::string LiveCallPanelState::lensTitle(const std::optional<std::string>& id, const std::vector<LensChoice>& lenses)
{
    if (!id) {
        return "Lens";
    }
    const auto lens
        = std::find_if(lenses.begin(), lenses.end(), [&](const LensChoice& choice) { return choice.id == *id; });
    if (lens == lenses.end()) {
        return "Lens";
    }
    const std::vector<std::string> words
        = Support::Text::splitOnWhitespace(lens->name, Support::Text::WhitespaceSet::whitespaceAndNewlines);
    const std::string word = words.empty() ? lens->name : words.front();
    if (Support::Text::graphemeCount(word) > 9) {
        return Support::Text::graphemeSlice(word, 0, 8) + "…";
    }
    return word;
}

QString LiveCallPanelState::lensTitleText() const
{
    return QString::fromStdString(lensTitle(selection_ ? selection_->lensID() : std::nullopt, currentLenses()));
}

QVariantList LiveCallPanelState::lensItems() const
{
    const std::optional<std::string> current = selection_ ? selection_->lensID() : std::nullopt;
    QVariantList items { QVariantMap { { QStringLiteral("id"), QString() },
        { QStringLiteral("name"), QStringLiteral("Standard") }, { QStringLiteral("checked"), !current.has_value() } } };
    for (const LensChoice& lens : currentLenses()) {
        items.append(QVariantMap { { QStringLiteral("id"), QString::fromStdString(lens.id) },
            { QStringLiteral("name"), QString::fromStdString(lens.name) },
            { QStringLiteral("checked"), current == lens.id } });
    }
    return items;
}

void LiveCallPanelState::pickLens(const QString& id)
{
    std::optional<std::string> picked = id.isEmpty() ? std::nullopt : std::optional(id.toStdString());
    if (selection_) {
        selection_->setLensID(picked);
    }
    if (services_.lensPicked) {
        services_.lensPicked(picked);
    }
}

QVariantList LiveCallPanelState::agendaCoverage(QObject* transcript, const QStringList& items) const
{
    QVariantList flags;
    const auto* model = qobject_cast<const LiveTranscriptListModel*>(transcript);
    if (!model) {
        for (qsizetype i = 0; i < items.size(); ++i) {
            flags.append(false);
        }
        return flags;
    }
    std::vector<std::string> agenda;
    for (const QString& item : items) {
        agenda.push_back(item.toStdString());
    }
    for (bool flag : LiveAgendaCoverage::coverage(*model, agenda)) {
        flags.append(flag);
    }
    return flags;
}

namespace LiveAgendaCoverage {

std::string transcriptKey(const LiveTranscriptListModel& transcript)
{
    const auto& lines = transcript.transcript() ? transcript.transcript()->lines()
                                                : std::vector<CallPipeline::LiveTranscript::Line> {};
    const std::int64_t lastFinalMs = transcript.transcript() ? transcript.transcript()->lastFinalMs() : 0;
    const std::int64_t lastID = lines.empty() ? -1 : lines.back().id;
    const std::size_t lastLength = lines.empty() ? 0 : Support::Text::graphemeCount(lines.back().text);
    return std::to_string(transcript.serial()) + "|" + std::to_string(lines.size()) + "|" + std::to_string(lastID) + "|"
        + std::to_string(lastLength) + "|" + std::to_string(lastFinalMs);
}

std::vector<bool> coverage(const LiveTranscriptListModel& transcript, const std::vector<std::string>& items)
{
    std::string key = transcriptKey(transcript) + "|";
    for (std::size_t i = 0; i < items.size(); ++i) {
        key += (i == 0 ? "" : "\x01") + items[i];
    }
    LiveCoverageCache& cache = liveCoverageCache();
    {
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.entries.find(key); it != cache.entries.end()) {
            return it->second;
        }
    }
    const std::string text = transcript.transcript() ? transcript.transcript()->formattedText() : std::string();
    std::vector<bool> flags;
    for (const std::string& item : items) {
        flags.push_back(CallPipeline::PautaCoverage::isCovered(item, text));
    }
    ++cache.computations;
    std::lock_guard lock(cache.mutex);
    if (cache.entries.size() >= liveCoverageCacheLimit) {
        // Evicting everything costs one recomputation per panel, never a wrong answer.
        cache.entries.clear();
    }
    cache.entries.emplace(std::move(key), flags);
    return flags;
}

std::int64_t computations()
{
    return liveCoverageCache().computations.load();
}

} // namespace LiveAgendaCoverage

} // namespace CorvelleUI
