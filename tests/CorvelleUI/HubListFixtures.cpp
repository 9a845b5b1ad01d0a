#include "HubListFixtures.h"

#include <string>

#include <QCoreApplication>
#include <QMetaObject>
#include <QQmlEngine>

namespace {

using AppCore::Recording;

// The fixture's "now": 2026-03-02 12:00 local time; the library has a recording every hour
// back from 11:30 that day, every fourth a call.
Support::Date fixtureNow()
{
    return Support::Calendar::current().date(2026, 3, 2, 12, 0, 0);
}

class QueuedMainQueue final : public Support::MainQueue {
public:
    void post(std::function<void()> work) override
    {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    }
};

class RecordingRows : public CorvelleUI::HubListModel {
public:
    enum Roles {
        titleRole = firstRowRole, // the transcript
        whenRole, // "Mar 2, 11:30"
        isCallRole, // a call rather than a dictation
    };
    RecordingRows()
        : HubListModel({ "title", "when", "isCall" })
    {
    }
};

CorvelleUI::HubListRow rowFor(const Recording& recording)
{
    return { QString::fromStdString(recording.id),
        { QString::fromStdString(recording.transcript),
            CorvelleUI::toQDateTime(recording.createdAt).toString(QStringLiteral("MMM d, HH:mm")),
            recording.kind == Recording::Kind::call } };
}

} // namespace

FixtureListPage::FixtureListPage(std::shared_ptr<CorvelleUI::HubListPager> pager, Support::Date now, QObject* parent)
    : QObject(parent)
    , pager_(std::move(pager))
    , now_(now)
{
    for (const auto signal : { &CorvelleUI::HubListPager::pageChanged, &CorvelleUI::HubListPager::pageCountChanged,
             &CorvelleUI::HubListPager::totalCountChanged, &CorvelleUI::HubListPager::loadingChanged })
        connect(pager_.get(), signal, this, &FixtureListPage::pagingChanged);
    pager_->setSelection({});
}

QVariant FixtureListPage::countLabel() const
{
    if (!filter_.isFiltering() || pager_->loading())
        return {};
    const auto count = pager_->totalCount();
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? QStringLiteral("recording") : QStringLiteral("recordings"));
}

void FixtureListPage::writeFilter(const CorvelleUI::DateFilter& filter)
{
    filter_ = filter;
    ++filterWrites_;
    Q_EMIT filterChanged();
    const auto range = filter.range(now_, Support::Calendar::current());
    CorvelleUI::RecordingSelection selection;
    if (range) {
        selection.earliest = range->lower;
        selection.latest = range->upper;
    }
    pager_->setSelection(selection);
}

HubListFixtures::HubListFixtures()
    : executor_(std::make_shared<Support::ThreadPoolExecutor>(2))
    , mainQueue_(std::make_shared<QueuedMainQueue>())
{
}

HubListFixtures::~HubListFixtures()
{
    pages_.clear();
}

void HubListFixtures::openLibrary()
{
    if (store_)
        return;
    folder_ = std::make_unique<TestSupport::ScratchFolder>();
    store_ = std::make_shared<Store::SQLiteStore>((folder_->path() / "quorrel.sqlite").string());
    const auto newest = fixtureNow().addingSeconds(-30 * 60);
    std::vector<Store::SQLiteStore::RemoteRecording> batch;
    for (int index = 0; index < librarySize; ++index) {
        Recording recording;
        recording.id = "rec-" + std::to_string(100000 + index);
        recording.kind = index % 4 == 0 ? Recording::Kind::call : Recording::Kind::dictation;
        recording.transcript = "Take " + std::to_string(index + 1);
        recording.createdAt = newest.addingSeconds(-3600.0 * index);
        recording.updatedAt = recording.createdAt;
        batch.push_back({ recording, false });
        if (batch.size() == 1000) {
            store_->applyRemoteRecordingPage(batch, "fixture", std::to_string(index));
            batch.clear();
        }
    }
}

QObject* HubListFixtures::makePage(bool numbered)
{
    openLibrary();
    auto pager = CorvelleUI::HubListPager::create(
        numbered ? CorvelleUI::HubListPager::Form::numbered : CorvelleUI::HubListPager::Form::fetching, store_,
        std::make_unique<RecordingRows>(), rowFor, Support::AsyncFlow(executor_, mainQueue_));
    QQmlEngine::setObjectOwnership(pager->rows(), QQmlEngine::CppOwnership);
    auto page = std::make_shared<FixtureListPage>(std::move(pager), fixtureNow(), nullptr);
    QQmlEngine::setObjectOwnership(page.get(), QQmlEngine::CppOwnership);
    pages_.push_back(page);
    return page.get();
}
