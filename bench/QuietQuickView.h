#pragma once

#include <memory>

#include <QAccessible>
#include <QQuickView>

// A view whose teardown keeps accessibility events to itself. Qt 6.4 announces each item's hide
// as the item unparents itself on its way out, and the accessibility bridge then reads an object
// that is half gone (a loader's page deleted with its view): a crash at the end of a benchmark
// that has already printed its figures. Nothing is left to announce once the view goes.
struct QuietQuickViewDeleter {
    void operator()(QQuickView* view) const
    {
        const auto previous = QAccessible::installUpdateHandler([](QAccessibleEvent*) {});
        delete view;
        QAccessible::installUpdateHandler(previous);
    }
};
using QuietQuickView = std::unique_ptr<QQuickView, QuietQuickViewDeleter>;

template <typename... Args>
QuietQuickView makeQuietQuickView(Args&&... args)
{
    return QuietQuickView(new QQuickView(std::forward<Args>(args)...));
}
