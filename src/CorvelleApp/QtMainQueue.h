#pragma once

#include "Support/MainQueue.h"

namespace CorvelleApp {

// The application's main queue: work posted from any thread runs on the Qt event loop of the UI
// thread, in posting order. Work posted once the application object is gone is dropped.
class QtMainQueue final : public Support::MainQueue {
public:
    void post(std::function<void()> work) override;
};

} // namespace CorvelleApp
