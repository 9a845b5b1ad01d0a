#pragma once

#include <memory>

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "CorvelleUI/Calls/CallsViewModel.h"

namespace CorvelleUI {

// The calls section's page model as the hub's page registry holds it: the application's one
// calls model, shared with the call flow that drives it. UI thread.
class CallsPageSection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the application registers the calls page")
    Q_PROPERTY(CorvelleUI::CallsViewModel* viewModel READ viewModel CONSTANT)

public:
    explicit CallsPageSection(std::shared_ptr<CallsViewModel> calls, QObject* parent = nullptr)
        : QObject(parent)
        , calls_(std::move(calls))
    {
    }

    CallsViewModel* viewModel() const { return calls_.get(); }

private:
    std::shared_ptr<CallsViewModel> calls_;
};

} // namespace CorvelleUI
