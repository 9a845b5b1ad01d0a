#pragma once

#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QUrl>
#include <QVariantMap>

#include "ChannelBenchFigures.h"
#include "PlainPairRows.h"
#include "QuickDesktop.h"
#include "QuietQuickView.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"

namespace ChannelBench {

// The item of the window with this object name, breadth first through the visual tree (the
// sheets' overlay included; delegates of a Repeater have no object parent, so `findChild` misses
// them); the insides of lists other than the one sought are skipped unless `intoLists`.
inline QQuickItem* itemNamed(QQuickWindow& window, const QString& name, bool intoLists = false)
{
    std::vector<QQuickItem*> level { window.contentItem() };
    while (!level.empty()) {
        std::vector<QQuickItem*> next;
        for (auto* item : level) {
            if (item->objectName() == name)
                return item;
            if (!intoLists && item->inherits("QQuickListView"))
                continue;
            for (auto* child : item->childItems())
                next.push_back(child);
        }
        level = std::move(next);
    }
    return nullptr;
}

// The UI thread's queue of a Qt program: work posted from any thread runs in its event loop.
class QueuedMainQueue final : public Support::MainQueue {
public:
    void post(std::function<void()> work) override
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    }
};

// What a channel tab's benchmark keeps for its whole process: the private desktop, the Qt Quick
// application and engine, the executor and the UI thread's queue, and the QML files it wrote of its
// own views. The engine and the application end before the desktop they drew on.
struct QuickRun {
    QuickDesktop desktop;
    std::string programName;
    int argc = 1;
    char* argv[2] = { programName.data(), nullptr };
    std::unique_ptr<QGuiApplication> application = std::make_unique<QGuiApplication>(argc, argv);
    std::unique_ptr<QQmlEngine> engine = std::make_unique<QQmlEngine>();
    std::shared_ptr<Support::Executor> executor = std::make_shared<Support::ThreadPoolExecutor>(2);
    std::shared_ptr<Support::MainQueue> mainQueue = std::make_shared<QueuedMainQueue>();

    // `sources`: each file's path and the QML it gets.
    QuickRun(std::string name, const std::vector<std::pair<std::string, const char*>>& sources)
        : programName(std::move(name))
    {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        engine->addImportPath(QStringLiteral("qrc:/"));
        for (const auto& [path, text] : sources)
            std::ofstream(path) << text;
    }
    ~QuickRun()
    {
        engine.reset();
        application.reset();
    }
    QuickRun(const QuickRun&) = delete;
    QuickRun& operator=(const QuickRun&) = delete;

    // A view of the QML file at `source`, sized as the hub gives a tab.
    QuietQuickView view(const std::string& source, const QVariantMap& properties, QSize size = { 900, 760 })
    {
        auto made = makeQuietQuickView(engine.get(), nullptr);
        made->setResizeMode(QQuickView::SizeRootObjectToView);
        made->resize(size);
        made->setInitialProperties(properties);
        made->setSource(QUrl::fromLocalFile(QString::fromStdString(source)));
        return made;
    }
};

// Shows each view and waits for a frame of it of which `shows(view)` holds; false when one never
// came.
template <class Shows> bool showAll(std::initializer_list<QQuickView*> views, Shows&& shows)
{
    for (auto* view : views) {
        if (!frameAfter(
                *view, [&] { view->show(); }, [&] { return shows(*view); }))
            return false;
    }
    return true;
}

// One first frame of the product's view (form 0), then one of the floor's (form 1): each view is
// made by `make(form)`, shown and drawn until `shows(view)`; their times in milliseconds go to
// `product` and `floor`. False when a view never showed.
template <class Make, class Shows>
bool firstFramesOfBoth(Make&& make, Shows&& shows, std::vector<double>& product, std::vector<double>& floor)
{
    for (int form = 0; form < 2; ++form) {
        QuietQuickView view;
        bool drawn = false;
        const double ms = msOf([&] {
            view = make(form);
            drawn = frameAfter(
                *view, [&] { view->show(); }, [&] { return shows(*view); });
        });
        if (!drawn)
            return false;
        (form == 0 ? product : floor).push_back(ms);
        view.reset();
        pumpFor(30);
    }
    return true;
}

} // namespace ChannelBench
