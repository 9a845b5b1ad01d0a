#pragma once

// The test-only list page of the view tests: a hub list over a scratch SQLite library of
// 10 000 recordings, with the date filter and the pager as a page model would wire them.
#include <memory>
#include <vector>

#include <QDateTime>
#include <QObject>
#include <QVariant>

#include "CorvelleUI/Kit/DateFilter.h"
#include "CorvelleUI/Kit/HubListPager.h"
#include "Store/SQLiteStore.h"
#include "Support/Executor.h"
#include "Support/MainQueue.h"
#include "TestSupport/ScratchFolder.h"

// A list page's model over the fixture library: its rows, its date filter and, in the numbered
// form, its page.
class FixtureListPage : public QObject {
    Q_OBJECT
    Q_PROPERTY(CorvelleUI::HubListModel* rows READ rows CONSTANT)
    Q_PROPERTY(bool numbered READ numbered CONSTANT)
    Q_PROPERTY(CorvelleUI::DateFilter filter READ filter NOTIFY filterChanged)
    // Every write of the filter, an unchanged value included.
    Q_PROPERTY(int filterWrites READ filterWrites NOTIFY filterChanged)
    Q_PROPERTY(int page READ page NOTIFY pagingChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY pagingChanged)
    Q_PROPERTY(qint64 totalCount READ totalCount NOTIFY pagingChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY pagingChanged)
    // "N recordings" while the filter narrows the list; undefined otherwise.
    Q_PROPERTY(QVariant countLabel READ countLabel NOTIFY pagingChanged)
    Q_PROPERTY(QDateTime now READ now CONSTANT)

public:
    FixtureListPage(std::shared_ptr<CorvelleUI::HubListPager> pager, Support::Date now, QObject* parent);

    CorvelleUI::HubListModel* rows() const { return pager_->rows(); }
    bool numbered() const { return pager_->form() == CorvelleUI::HubListPager::Form::numbered; }
    CorvelleUI::DateFilter filter() const { return filter_; }
    int filterWrites() const { return filterWrites_; }
    int page() const { return pager_->page(); }
    int pageCount() const { return pager_->pageCount(); }
    qint64 totalCount() const { return pager_->totalCount(); }
    bool loading() const { return pager_->loading(); }
    QVariant countLabel() const;
    QDateTime now() const { return CorvelleUI::toQDateTime(now_); }

    Q_INVOKABLE void writeFilter(const CorvelleUI::DateFilter& filter);
    Q_INVOKABLE void writePage(int page) { pager_->setPage(page); }

Q_SIGNALS:
    void filterChanged();
    void pagingChanged();

private:
    std::shared_ptr<CorvelleUI::HubListPager> pager_;
    Support::Date now_;
    CorvelleUI::DateFilter filter_;
    int filterWrites_ = 0;
};

class HubListFixtures : public QObject {
    Q_OBJECT

public:
    HubListFixtures();
    ~HubListFixtures() override;

    // A page over the library, numbered or growing as its view scrolls. Owned here.
    Q_INVOKABLE QObject* makePage(bool numbered);
    // The library's size.
    Q_INVOKABLE int libraryCount() const { return librarySize; }

    static constexpr int librarySize = 10'000;

private:
    void openLibrary();

    std::unique_ptr<TestSupport::ScratchFolder> folder_;
    std::shared_ptr<Store::SQLiteStore> store_;
    std::shared_ptr<Support::Executor> executor_;
    std::shared_ptr<Support::MainQueue> mainQueue_;
    std::vector<std::shared_ptr<FixtureListPage>> pages_;
};
