#include "CorvelleApp/Hub/ModesPageRegistration.h"

#include <utility>

#include <QUrl>

#include "CorvelleUI/Hub/HubPages.h"
#include "CorvelleUI/Modes/ModesViewModel.h"
#include "Support/Date.h"

namespace CorvelleApp {

void registerModesPage(CorvelleUI::HubPages& pages, ModesPageServices services)
{
    if (!services.catalog)
        return;
    pages.add(CorvelleUI::HubSection::modes,
        {
            .view = QUrl(QStringLiteral("qrc:/CorvelleUI/Modes/ModesPage.qml")),
            .makeModel = [services = std::move(services)]() -> std::unique_ptr<QObject> {
                return std::make_unique<CorvelleUI::ModesViewModel>(CorvelleUI::ModesViewModel::Services {
                    .catalog = services.catalog,
                    .lensStore = services.lensStore,
                    .executor = services.executor,
                    .mainQueue = services.mainQueue,
                    .now = [] { return Support::Date::now(); },
                    .readPlaybookFile = {},
                });
            },
        });
}

} // namespace CorvelleApp
