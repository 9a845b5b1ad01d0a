#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "CallPipeline/LiveNote.h"

namespace CorvelleUI {

enum class ChannelLivePadQuality { ok, degraded };

// The live agenda pad's rules: whether it shows, its inputs from the live note and the panel's
// flags, and its texts. Pure.
namespace ChannelLivePad {

// An agenda, or at least one next step or decision.
bool shouldShow(bool hasAgenda, std::int64_t nextSteps, std::int64_t decisions);
ChannelLivePadQuality quality(bool audioWatchdogFired, bool coverageBelowFloor);
// The bullets of the first block of `section` only; 0 without one.
std::int64_t bulletCount(const CallPipeline::LiveNote& note, CallPipeline::LiveNote::Section section);
// (next steps, decisions).
std::pair<std::int64_t, std::int64_t> counts(const CallPipeline::LiveNote& note);
// "3 next steps · 0 decisions", "1 next step · 1 decision".
std::string outcomePhrase(std::int64_t nextSteps, std::int64_t decisions);
// "2 of 5 agenda covered".
std::string agendaPhrase(std::int64_t covered, std::int64_t total);
// The outcome phrase when there is an outcome, then the agenda phrase when there is an agenda,
// joined with " · "; "" with neither.
std::string effectivenessLine(
    std::int64_t nextSteps, std::int64_t decisions, std::int64_t agendaTotal, std::int64_t covered);
std::string qualityHelp(ChannelLivePadQuality quality);
// "<item>, covered" or "<item>, not covered".
std::string itemAccessibilityLabel(const std::string& item, bool covered);
// The automatic flags that are true among the first `agendaCount` (a manual tick is not counted).
std::int64_t coveredCount(const std::vector<bool>& coveredFlags, std::size_t agendaCount);
// The shown state of item `index`: the user's tick when there is one, else its flag, else not
// covered.
bool shownCovered(const std::map<int, bool>& manualChecks, const std::vector<bool>& coveredFlags, int index);

} // namespace ChannelLivePad

// What the pad's view keeps and shows: its inputs as the panel hands them on each redraw, and
// the user's own ticks, which live as long as the view (and its state object) does. Main thread.
class ChannelLivePadState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList agendaItems READ agendaItems WRITE setAgendaItems NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList coveredFlags READ coveredFlagList WRITE setCoveredFlagList NOTIFY inputsChanged)
    Q_PROPERTY(int nextSteps READ nextSteps WRITE setNextSteps NOTIFY inputsChanged)
    Q_PROPERTY(int decisions READ decisions WRITE setDecisions NOTIFY inputsChanged)
    Q_PROPERTY(bool degraded READ degraded WRITE setDegraded NOTIFY inputsChanged)
    Q_PROPERTY(QString effectivenessLine READ effectivenessLineText NOTIFY shownChanged)
    Q_PROPERTY(QString qualityHelp READ qualityHelpText NOTIFY inputsChanged)
    Q_PROPERTY(QColor qualityColor READ qualityColor NOTIFY inputsChanged)
    // Goes up with every change of what a row shows, so that row bindings re-read.
    Q_PROPERTY(int revision READ revision NOTIFY shownChanged)

public:
    explicit ChannelLivePadState(QObject* parent = nullptr);

    QStringList agendaItems() const { return agendaItems_; }
    void setAgendaItems(const QStringList& items);
    QVariantList coveredFlagList() const;
    void setCoveredFlagList(const QVariantList& flags);
    void setCoveredFlags(std::vector<bool> flags);
    int nextSteps() const { return nextSteps_; }
    void setNextSteps(int count);
    int decisions() const { return decisions_; }
    void setDecisions(int count);
    bool degraded() const { return degraded_; }
    void setDegraded(bool degraded);
    int revision() const { return revision_; }

    // The row's shown state.
    Q_INVOKABLE bool isCovered(int index) const;
    // Ticks the row the other way from how it shows; the automatic flag stays.
    Q_INVOKABLE void toggle(int index);
    Q_INVOKABLE QString itemLabel(int index) const;

    static QColor okColor();
    static QColor degradedColor();

Q_SIGNALS:
    void inputsChanged();
    void shownChanged();

private:
    QString effectivenessLineText() const;
    QString qualityHelpText() const;
    QColor qualityColor() const;
    void announce();

    QStringList agendaItems_;
    std::vector<bool> coveredFlags_;
    int nextSteps_ = 0;
    int decisions_ = 0;
    bool degraded_ = false;
    std::map<int, bool> manualChecks_;
    int revision_ = 0;
};

} // namespace CorvelleUI
