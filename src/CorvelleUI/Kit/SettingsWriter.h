#pragma once

#include <functional>
#include <memory>

#include <QObject>

namespace Support {
class SerialQueue;
}

namespace CorvelleUI {

// The one serial worker behind every settings model's writes: writes run one at a time, in call
// order, off the UI thread, and each tells its caller whether it committed. A write is a
// function that blocks on its store and answers true once its change is stored; one that answers
// false or throws did not commit (what it threw is logged, never shown). The answer goes back to
// the UI thread (the application's), and only while `context` lives.
class SettingsWriter {
public:
    explicit SettingsWriter(std::shared_ptr<Support::SerialQueue> queue);

    // `write` on the worker after every earlier one, then `done(committed)` on the UI thread
    // while `context` lives. Without a queue nothing is written and `done` hears
    // false. Any thread.
    void write(QObject* context, std::function<bool()> write, std::function<void(bool committed)> done) const;

    // `read` on the worker after every earlier write, then `done()` on the UI thread while
    // `context` lives: a model's first read of its stored value, in order with its writes.
    // `read` catches its own failures. Without a queue nothing runs. Any thread.
    void read(QObject* context, std::function<void()> read, std::function<void()> done) const;

    // Runs `write` where the writer would and answers whether it committed. Exposed for the
    // stores' adapters that share the writer's rule.
    static bool attempt(const std::function<bool()>& write);

private:
    std::shared_ptr<Support::SerialQueue> queue_;
};

// The line a settings card shows, in the settings amber, after a change that could not be saved,
// until the card's next successful change.
inline constexpr const char* settingsSaveFailedLine = "Couldn't save that — kept the previous setting.";

} // namespace CorvelleUI
