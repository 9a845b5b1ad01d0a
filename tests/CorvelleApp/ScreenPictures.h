#pragma once

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include <QImage>
#include <QString>

#include "Platform/GhostWindowTestTools.h"

namespace CorvelleAppTests {

// Where an end-to-end test saves its pictures: CORVELLE_TEST_PICTURES when set, else `folder`.
inline std::filesystem::path picturesIn(const std::filesystem::path& folder)
{
    const char* pictures = std::getenv("CORVELLE_TEST_PICTURES");
    return pictures != nullptr ? std::filesystem::path(pictures) : folder;
}

// The whole private desktop as an image.
inline QImage screenImage()
{
    const auto shot = PlatformTests::GhostX11::screenshot();
    QImage image(shot.width, shot.height, QImage::Format_RGB32);
    for (int y = 0; y < shot.height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < shot.width; ++x) {
            row[x] = 0xFF000000 | shot.at(x, y);
        }
    }
    return image;
}

// The whole private desktop to `path`, named in the test's output; the image for pixel checks.
inline QImage savePicture(const std::filesystem::path& path)
{
    QImage image = screenImage();
    // Light compression: a desktop of flat colours still comes out small, and a walk saves many.
    if (image.save(QString::fromStdString(path.string()), nullptr, 85)) {
        std::cout << "picture: " << path.string() << "\n";
    }
    return image;
}

} // namespace CorvelleAppTests
