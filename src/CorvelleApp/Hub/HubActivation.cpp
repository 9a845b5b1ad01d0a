#include "CorvelleApp/Hub/HubActivation.h"

#include <algorithm>
#include <utility>

#include <QGuiApplication>
#include <QMetaObject>
#include <QTimer>
#include <fmt/format.h>

#include "Support/Log.h"

namespace CorvelleApp {

namespace HubFocusLog {

std::string flag(bool value)
{
    return value ? "Y" : "N";
}

std::string front(const std::optional<std::string>& identifier)
{
    return identifier && !identifier->empty() ? *identifier : "nil";
}

std::string settled(bool fresh, const HubWindow& window, bool appActive, const std::optional<std::string>& frontID)
{
    // X11 has no activation policy: the regular one (0) is the only one there is.
    return fmt::format("settled fresh={} onActiveSpace={} visible={} appActive={} level={} cb={} policy=0 front={}",
        flag(fresh), flag(window.isOnCurrentDesktop()), flag(window.isVisible()), flag(appActive), window.level(),
        HubWindow::managedCollectionBehaviour, front(frontID));
}

} // namespace HubFocusLog

ActivationJuggler::ActivationJuggler(HubFocusEnvironment environment)
    : environment_(std::move(environment))
{
}

std::shared_ptr<ActivationJuggler> ActivationJuggler::create(
    HubFocusEnvironment environment, std::function<std::shared_ptr<HubActivationGate>()> makeGate)
{
    auto juggler = std::shared_ptr<ActivationJuggler>(new ActivationJuggler(std::move(environment)));
    juggler->makeGate = makeGate ? std::move(makeGate) : &ActivationJuggler::qtGate;
    return juggler;
}

std::vector<HubFocusStep> ActivationJuggler::plan(bool minimized, bool applicationActive)
{
    std::vector<HubFocusStep> steps { HubFocusStep::flipPolicyRegular };
    if (!applicationActive) {
        steps.push_back(HubFocusStep::activate);
    }
    if (minimized) {
        steps.push_back(HubFocusStep::deminiaturize);
    }
    steps.push_back(applicationActive ? HubFocusStep::orderFront : HubFocusStep::deferredOrderFront);
    return steps;
}

void ActivationJuggler::perform(HubFocusStep step, HubWindow& window)
{
    switch (step) {
    case HubFocusStep::flipPolicyRegular:
        break;
    case HubFocusStep::activate:
        window.requestActivate();
        break;
    case HubFocusStep::deminiaturize:
        window.deminiaturize();
        break;
    case HubFocusStep::orderFront:
    case HubFocusStep::deferredOrderFront:
        window.orderFront();
        break;
    }
}

void ActivationJuggler::focus(const std::shared_ptr<HubWindow>& window, bool fresh)
{
    flipped = true;
    const auto steps = plan(window->isMinimized(), environment_.isApplicationActive());
    const auto split = std::find(steps.begin(), steps.end(), HubFocusStep::activate);
    const auto immediateEnd = split == steps.end() ? steps.end() : split + 1;
    const std::vector<HubFocusStep> immediate(steps.begin(), immediateEnd);
    const std::vector<HubFocusStep> deferred(immediateEnd, steps.end());

    if (!deferred.empty()) {
        auto gate = makeGate();
        // The remover is stored after `install` returns; the action reads it through this holder.
        auto remover = std::make_shared<HubActivationGate::Remover>();
        std::weak_ptr<ActivationJuggler> weakSelf = weak_from_this();
        std::weak_ptr<HubWindow> weakWindow = window;
        std::weak_ptr<HubActivationGate> weakGate = gate;
        // The observer's copy keeps the gate alive until it fires; the remover then drops it.
        auto action = [gate, weakGate, remover, weakSelf, weakWindow, deferred]() mutable {
            auto held = gate ? gate : weakGate.lock();
            if (!held || held->fired) {
                return;
            }
            held->fired = true;
            gate.reset();
            if (*remover) {
                auto remove = std::move(*remover);
                *remover = nullptr;
                remove();
            }
            auto self = weakSelf.lock();
            auto target = weakWindow.lock();
            if (!self || !target) {
                return;
            }
            for (const auto step : deferred) {
                perform(step, *target);
            }
        };
        *remover = gate->install(action);
        gate->scheduleFallback(gate->fallbackDelay, action);
    }
    for (const auto step : immediate) {
        perform(step, *window);
    }

    std::weak_ptr<HubWindow> weakWindow = window;
    std::weak_ptr<ActivationJuggler> weakSelf = weak_from_this();
    environment_.schedule(settleDelay, [weakSelf, weakWindow, fresh] {
        auto self = weakSelf.lock();
        auto target = weakWindow.lock();
        if (!self || !target) {
            return;
        }
        Support::Log::info(HubFocusLog::settled(
            fresh, *target, self->environment_.isApplicationActive(), self->environment_.frontIdentifier()));
    });
}

std::shared_ptr<HubActivationGate> ActivationJuggler::qtGate()
{
    auto gate = std::make_shared<HubActivationGate>();
    gate->install = [](std::function<void()> action) -> HubActivationGate::Remover {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, qGuiApp,
            [action = std::move(action)](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive) {
                    action();
                }
            });
        return [connection] { QObject::disconnect(*connection); };
    };
    gate->scheduleFallback = [](double seconds, std::function<void()> action) {
        QTimer::singleShot(static_cast<int>(seconds * 1000), qGuiApp, std::move(action));
    };
    return gate;
}

} // namespace CorvelleApp
