#pragma once

// What the room's view tests hand to QML: the skin styles over the program's own skin
// catalogue (textures decoded from the resource bundle).
#include <memory>

#include <QObject>
#include <QQmlEngine>

#include "AppCore/ResourceBundle.h"
#include "AppCore/SkinCatalog.h"
#include "CorvelleUI/Room/BrandMarble.h"
#include "CorvelleUI/Room/SkinStyles.h"

class RoomFixtures : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* styles READ styles CONSTANT)

public:
    RoomFixtures()
        : styles_(AppCore::SkinCatalog::loadFromBundle(),
              CorvelleUI::SkinStyles::bundleLoader(AppCore::ResourceBundle::folder(),
                  std::shared_ptr<const AppCore::ImageDecoding>(
                      &CorvelleUI::BrandMarble::imageDecoder(), [](const AppCore::ImageDecoding*) {})))
    {
        QQmlEngine::setObjectOwnership(&styles_, QQmlEngine::CppOwnership);
    }

    QObject* styles() { return &styles_; }

private:
    CorvelleUI::SkinStyles styles_;
};
