#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include "AppCore/Recording.h"
#include "Store/RecordingStore.h"
#include "Support/AsyncFlow.h"
#include "Support/Date.h"
#include "Support/Subscription.h"

namespace CorvelleUI {

// The figures the hub shows about the user's activity: today's words and takes, minutes saved,
// the streak of active days, this week by weekday against the week before, the two modes with
// the most words, how long the companion wrote this week and the three newest recordings. Weeks
// run from Monday 00:00 to the next Monday 00:00 in the calendar's zone, both ends included.
//
// A refresh never reads the whole library: off the UI thread it reads the dictations and calls
// of this and the previous week, the three newest of them and, for the streak, only their
// creation times newest first until the first day without one, and gives what `computeStats`
// gives over every dictation and call. Of two refreshes in flight only the newer publishes.
// The model refreshes by itself after every committed change of the store's recordings, at
// most once per turn of the event loop.
//
// UI thread only. Made through `create` (a running refresh keeps it alive until it lands).
class HomeViewModel : public QObject, public std::enable_shared_from_this<HomeViewModel> {
    Q_OBJECT
    Q_PROPERTY(qint64 wordsToday READ wordsToday NOTIFY statsChanged)
    Q_PROPERTY(qint64 dictationsToday READ dictationsToday NOTIFY statsChanged)
    Q_PROPERTY(qint64 minutesSaved READ minutesSavedToday NOTIFY statsChanged)
    Q_PROPERTY(qint64 streakDays READ streakDays NOTIFY statsChanged)
    // Seven numbers, Monday first.
    Q_PROPERTY(QVariantList weekBars READ weekBarList NOTIFY statsChanged)
    Q_PROPERTY(qint64 weekWords READ weekWords NOTIFY statsChanged)
    Q_PROPERTY(qint64 weekDictations READ weekDictations NOTIFY statsChanged)
    Q_PROPERTY(qint64 weekMinutesSaved READ weekMinutesSaved NOTIFY statsChanged)
    // A number, or undefined when the previous week has no words.
    Q_PROPERTY(QVariant weekTrendPercent READ weekTrendPercentValue NOTIFY statsChanged)
    // Maps of `name` and `words`, most words first.
    Q_PROPERTY(QVariantList weekTopModes READ weekTopModeList NOTIFY statsChanged)
    Q_PROPERTY(QString zibWroteDuration READ zibWroteDurationText NOTIFY statsChanged)
    // Maps of `id`, `title`, `modeName` and `timeLabel`, newest first.
    Q_PROPERTY(QVariantList recent READ recentList NOTIFY statsChanged)

public:
    // One mode's words this week; identified by `name`, the mode as the recording stores it.
    struct ModeSlice {
        std::string name;
        std::int64_t words = 0;

        bool operator==(const ModeSlice&) const = default;
    };

    // One of the newest recordings as the lists show it; identified by `id`.
    struct RecentItem {
        std::string id;
        std::string title;
        std::string modeName;
        std::string timeLabel;

        bool operator==(const RecentItem&) const = default;
    };

    // The statistics; a value made without arguments is the empty one, which the model holds
    // until its first refresh.
    struct Stats {
        std::int64_t wordsToday = 0;
        // Every recording created today, calls included.
        std::int64_t dictationsToday = 0;
        std::int64_t minutesSaved = 0;
        // Consecutive active days ending today, or yesterday while today has none yet.
        std::int64_t streakDays = 0;
        // Words per day of this week, Monday first; always seven.
        std::vector<std::int64_t> weekBars = std::vector<std::int64_t>(7, 0);
        std::int64_t weekWords = 0;
        std::int64_t weekDictations = 0;
        std::int64_t weekMinutesSaved = 0;
        // Against the previous week, rounded half away from zero; absent when that week has no
        // words.
        std::optional<std::int64_t> weekTrendPercent;
        // At most two, most words first; equal words by name.
        std::vector<ModeSlice> weekTopModes;
        std::string zibWroteDuration = "0m";
        // At most three, newest first.
        std::vector<RecentItem> recent;

        bool operator==(const Stats&) const = default;
    };

    using NowFunction = std::function<Support::Date()>;

    // Over the store, the clock and the calendar of all day and week arithmetic; reads nothing
    // until the first refresh, and observes the store's changes from now on.
    static std::shared_ptr<HomeViewModel> create(std::shared_ptr<Store::RecordingStore> store, NowFunction now,
        Support::Calendar calendar, std::shared_ptr<Support::Executor> executor,
        std::shared_ptr<Support::MainQueue> mainQueue);
    ~HomeViewModel() override;

    // Starts a refresh; its statistics land on a later turn (an older one still running is
    // dropped when it comes back). Publishes also when the figures did not change.
    Q_INVOKABLE void refresh();
    // How many refreshes have published since the model was made.
    std::int64_t publishedRefreshes() const { return publishedRefreshes_; }

    const Stats& stats() const { return stats_; }
    // The greeting for the hour of now in the model's calendar.
    Q_INVOKABLE QString greeting() const;

    // ---- The computations; pure, any thread ----
    // The whole computation over the recordings handed in (every one counts: leaving notes
    // out is the caller's business).
    static Stats computeStats(
        const std::vector<AppCore::Recording>& recordings, Support::Date now, const Support::Calendar& calendar);
    // What a refresh computes: the same figures as `computeStats` over every dictation and call
    // of the store, from its bounded reads. A store that fails gives the empty store's figures.
    static Stats computeFromStore(Store::RecordingStore& store, Support::Date now, const Support::Calendar& calendar);
    // This week's words of dictations alone, whatever their day.
    static std::int64_t weekWordTotal(
        const std::vector<AppCore::Recording>& recordings, Support::Date now, const Support::Calendar& calendar);
    // This week's words of dictations alone by weekday, Monday first; always seven.
    static std::vector<std::int64_t> weekWordBars(
        const std::vector<AppCore::Recording>& recordings, Support::Date now, const Support::Calendar& calendar);
    // words × 11/600, rounded half away from zero: 27 give 0, 28 give 1, 3000 give 55.
    static std::int64_t minutesSaved(std::int64_t words);
    // "Good morning." for hours 0 to 11, "Good afternoon." for 12 to 17, else "Good evening.".
    static std::string greeting(int hour);
    // An ISO-8601 calendar (weeks from Monday) in the zone of that name; throws
    // std::runtime_error for an unknown zone.
    static Support::Calendar isoCalendar(const std::string& zoneName);
    // The same in the user's zone.
    static Support::Calendar isoCalendar();

    // The creation times a refresh reads for the streak in one store call.
    static constexpr std::int64_t streakPageSize = 512;

    std::int64_t wordsToday() const { return stats_.wordsToday; }
    std::int64_t dictationsToday() const { return stats_.dictationsToday; }
    std::int64_t minutesSavedToday() const { return stats_.minutesSaved; }
    std::int64_t streakDays() const { return stats_.streakDays; }
    QVariantList weekBarList() const;
    std::int64_t weekWords() const { return stats_.weekWords; }
    std::int64_t weekDictations() const { return stats_.weekDictations; }
    std::int64_t weekMinutesSaved() const { return stats_.weekMinutesSaved; }
    QVariant weekTrendPercentValue() const;
    QVariantList weekTopModeList() const;
    QString zibWroteDurationText() const { return QString::fromStdString(stats_.zibWroteDuration); }
    QVariantList recentList() const;

Q_SIGNALS:
    // After every publication, equal figures included.
    void statsChanged();

private:
    HomeViewModel(std::shared_ptr<Store::RecordingStore> store, NowFunction now, Support::Calendar calendar,
        std::shared_ptr<Support::Executor> executor, std::shared_ptr<Support::MainQueue> mainQueue);
    void observeStore();
    void publish(Stats stats);

    std::shared_ptr<Store::RecordingStore> store_;
    NowFunction now_;
    Support::Calendar calendar_;
    std::shared_ptr<Support::MainQueue> mainQueue_;
    Support::AsyncFlow flow_;
    Support::Generation refreshes_;
    Stats stats_;
    std::int64_t publishedRefreshes_ = 0;
    // A burst of the store's changes brings one refresh.
    Support::Subscription storeChanges_;
};

} // namespace CorvelleUI
