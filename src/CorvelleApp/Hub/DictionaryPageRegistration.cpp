#include "CorvelleApp/Hub/DictionaryPageRegistration.h"

#include <utility>

#include <QObject>
#include <QPointer>
#include <QUrl>

#include "CorvelleUI/Hub/AccountModel.h"
#include "CorvelleUI/Hub/HubPages.h"
#include "CorvelleUI/Settings/DictionarySettingsModel.h"
#include "Support/SerialQueue.h"

namespace CorvelleApp {

std::function<void()> registerDictionaryPage(CorvelleUI::HubPages& pages, DictionaryPageServices services)
{
    // The page's model once made; the registry owns it and deletes it with the hub.
    const auto made = std::make_shared<QPointer<CorvelleUI::DictionarySettingsModel>>();
    const auto reload = [made] {
        if (*made) {
            (*made)->reload();
        }
    };
    pages.add(CorvelleUI::HubSection::dictionary,
        {
            .view = QUrl(QStringLiteral("qrc:/CorvelleUI/Settings/DictionaryPage.qml")),
            .makeModel = [made, services = std::move(services)]() -> std::unique_ptr<QObject> {
                auto model = std::make_unique<CorvelleUI::DictionarySettingsModel>(
                    CorvelleUI::DictionarySettingsModel::Services {
                        .store = services.dictionary,
                        .worker = std::make_shared<Support::SerialQueue>("corvelle.dictionary.page"),
                        .mainQueue = services.mainQueue,
                        .clock = services.clock,
                        .rereadStore = services.rereadDictionary,
                    });
                if (auto* account = services.account ? services.account() : nullptr) {
                    model->setSyncedWithAccount(account->isSignedIn());
                    QObject::connect(account, &CorvelleUI::AccountModel::phaseChanged, model.get(),
                        [page = model.get(), account] { page->setSyncedWithAccount(account->isSignedIn()); });
                }
                *made = model.get();
                return model;
            },
            .onScreen = reload,
        });
    return reload;
}

} // namespace CorvelleApp
