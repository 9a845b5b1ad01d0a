#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Calls/LiveCallPanelSelection.h"
#include "Support/MainThreadTimers.h"

namespace CorvelleUI {

class LiveTranscriptListModel;

// One analysis lens the panel's picker offers.
struct LensChoice {
    std::string id;
    std::string name;
    bool operator==(const LensChoice&) const = default;
};

// What the live-call panel keeps of its own while a call runs: the user's notes and the state of
// their Enhance, the "Note this moment" pause, the transcript drawer, the lens picker's texts, and
// the agenda coverage. Lives as long as the panel's content; survives tab switches. Main thread.
class LiveCallPanelState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made with the live-call panel's inputs")
    Q_PROPERTY(QString notesText READ notesText WRITE setNotesText NOTIFY notesTextChanged)
    // "idle", "running" or "failed".
    Q_PROPERTY(QString enhanceState READ enhanceStateText NOTIFY enhanceStateChanged)
    // "Enhance", "Enhancing…" or "Couldn't enhance".
    Q_PROPERTY(QString enhanceTitle READ enhanceTitle NOTIFY enhanceStateChanged)
    Q_PROPERTY(bool noteNowRecent READ noteNowRecent NOTIFY noteNowChanged)
    Q_PROPERTY(bool transcriptOpen READ transcriptOpen WRITE setTranscriptOpen NOTIFY transcriptOpenChanged)
    Q_PROPERTY(QString lensTitle READ lensTitleText NOTIFY lensChanged)
    Q_PROPERTY(bool lensSet READ lensSet NOTIFY lensChanged)
    // "Standard" first, then each lens: maps of `id` (empty for Standard), `name` and `checked`.
    Q_PROPERTY(QVariantList lensItems READ lensItems NOTIFY lensChanged)

public:
    enum class EnhanceState { idle, running, failed };
    static constexpr double failedResetSeconds = 2.5;
    static constexpr std::int64_t noteNowQuietSeconds = 10;

    struct Services {
        // The whole notes text after each change.
        std::function<void(const QString&)> notesChanged;
        // Rewrites the notes; `done` gets none when there is no result. May finish later.
        std::function<void(const QString&, std::function<void(std::optional<QString>)> done)> enhance;
        std::function<void()> noteNow;
        // Read at every redraw of the lens picker (the clock's included): must not block.
        std::function<std::vector<LensChoice>()> lenses;
        // None for the standard analysis.
        std::function<void(std::optional<std::string>)> lensPicked;
        std::shared_ptr<Support::MainThreadTimers> timers;
    };

    LiveCallPanelState(std::shared_ptr<LiveCallPanelSelection> selection, QString initialNotes, Services services,
        QObject* parent = nullptr);
    ~LiveCallPanelState() override;

    QString notesText() const { return notesText_; }
    // The editor's text; every change goes to `notesChanged`.
    void setNotesText(const QString& text);
    EnhanceState enhanceState() const { return enhanceState_; }
    QString enhanceTitle() const;
    bool noteNowRecent() const;
    bool transcriptOpen() const { return transcriptOpen_; }
    void setTranscriptOpen(bool open);
    bool lensSet() const;

    // Sends the notes, untrimmed, for a rewrite; nothing while one runs or when they are blank.
    // The reply replaces the notes only when they are unchanged since the press.
    Q_INVOKABLE void enhance();
    // Marks the moment, then quiets the button until 10 recorded seconds have passed.
    Q_INVOKABLE void noteNow();
    Q_INVOKABLE void toggleTranscript() { setTranscriptOpen(!transcriptOpen_); }
    // Sets the selection's lens and tells the application; an empty id is the standard analysis.
    Q_INVOKABLE void pickLens(const QString& id);
    // For each agenda item, whether the transcript covers it; computed once per final state of the
    // transcript and agenda, in a cache the whole process shares.
    Q_INVOKABLE QVariantList agendaCoverage(QObject* transcript, const QStringList& items) const;

    // Fewer than 10 recorded seconds since the press, a negative difference included.
    static bool recentlyFired(std::optional<std::int64_t> firedAtSeconds, std::int64_t nowSeconds);
    // "Lens" without a lens or for an id no lens has; else the name's first word, longer than 9
    // characters cut to 8 and "…".
    static std::string lensTitle(const std::optional<std::string>& id, const std::vector<LensChoice>& lenses);

Q_SIGNALS:
    void notesTextChanged();
    void enhanceStateChanged();
    void noteNowChanged();
    void transcriptOpenChanged();
    void lensChanged();

private:
    void setEnhanceState(EnhanceState state);
    void enhanceFinished(const QString& pressedNotes, const std::optional<QString>& result);
    QString enhanceStateText() const;
    QString lensTitleText() const;
    QVariantList lensItems() const;
    std::vector<LensChoice> currentLenses() const;

    std::shared_ptr<LiveCallPanelSelection> selection_;
    QString notesText_;
    Services services_;
    EnhanceState enhanceState_ = EnhanceState::idle;
    std::optional<std::int64_t> noteNowFiredAtSeconds_;
    bool transcriptOpen_ = false;
    std::unique_ptr<Support::OneShotTimer> failedTimer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Which agenda items a running transcript covers, cached for the whole process under a key made
// of the transcript model's serial and its final state, so that interim text and clock ticks
// never compute it again. Any thread may read the cache; the transcript is read on its own.
namespace LiveAgendaCoverage {
std::string transcriptKey(const LiveTranscriptListModel& transcript);
std::vector<bool> coverage(const LiveTranscriptListModel& transcript, const std::vector<std::string>& items);
// How many coverages were computed rather than read from the cache, since the process began.
std::int64_t computations();
} // namespace LiveAgendaCoverage

} // namespace CorvelleUI
