#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "Support/AsyncFlow.h"

class QQmlEngine;

namespace CorvelleUI {

// The files of the weekly recap card: its seven bars, the names it takes and its atomic write.
namespace RecapFiles {

// The card's pixel size: 720 × 420 points at twice their size.
inline constexpr int cardWidth = 720;
inline constexpr int cardHeight = 420;
inline constexpr double cardScale = 2;

// Exactly seven values: a shorter list padded with zeros, a longer one cut after the seventh.
std::vector<std::int64_t> sevenBars(const std::vector<std::int64_t>& bars);
// "voxlet Recap 2025-03-04 14.05.09" for that local time.
QString downloadsBaseName(const QDateTime& localTime);
// `folder`/`base`.png when nothing has that name, else the first free of "`base` 2.png",
// "`base` 3.png" ...
QString freeFileName(const QString& folder, const QString& base);
// Writes `image` as PNG at `path` in one step (a file already there is replaced only once the
// new one is complete), creating the missing folders; `privateFile` makes the file 0600. False
// when the image is empty, a folder cannot be made or the file cannot be written: nothing is
// then left at `path` that was not there before.
bool writePNG(const QImage& image, const QString& path, bool privateFile);

} // namespace RecapFiles

// The weekly recap section's three ways out for the card: open it in the desktop's image viewer,
// put it on the clipboard, or save it in the Downloads folder and show it in the file manager.
// The card is drawn offscreen (RecapCardExportView.qml, the night palette) from the figures set
// here. Cards for the viewer and the clipboard are written in a private folder of the process
// (0700, files 0600), each one replacing the one before, and the folder goes at quit. UI thread.
class RecapSharing : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 weekWords MEMBER weekWords_ NOTIFY changed)
    Q_PROPERTY(QString wroteDuration MEMBER wroteDuration_ NOTIFY changed)
    Q_PROPERTY(QVariantList weekBars MEMBER weekBars_ NOTIFY changed)
    Q_PROPERTY(QString ghostName MEMBER ghostName_ NOTIFY changed)
    // Where "Save to Downloads" writes; the user's Downloads folder unless set.
    Q_PROPERTY(QString downloadsFolder READ downloadsFolder WRITE setDownloadsFolder NOTIFY changed)
    // The last card file written, for the viewer, the clipboard or the Downloads folder.
    Q_PROPERTY(QString lastFile READ lastFile NOTIFY written)

public:
    // What the desktop does with a card: open a file in its image viewer, show a file in the file
    // manager. The application's default uses the desktop's handlers and the file manager's
    // D-Bus interface; tests replace it.
    struct Desktop {
        std::function<bool(const QUrl& file)> openFile;
        std::function<void(const QString& path)> revealFile;
    };
    static void setDesktop(Desktop desktop);
    static Desktop defaultDesktop();
    // Where "Save to Downloads" writes its file and asks the file manager (both block), and the
    // UI thread its outcome comes back on; set once at launch. Without them the card is not saved.
    static void setWork(std::shared_ptr<Support::Executor> executor, std::shared_ptr<Support::MainQueue> mainQueue);

    explicit RecapSharing(QObject* parent = nullptr);
    ~RecapSharing() override;

    QString downloadsFolder() const;
    void setDownloadsFolder(const QString& folder);
    QString lastFile() const { return lastFile_; }

    // "Open Image": the card in the private folder, opened by the desktop's image viewer.
    Q_INVOKABLE bool openImage();
    // "Copy Image": the card on the clipboard as an image (and its private file as a link).
    Q_INVOKABLE bool copyImage();
    // "Save to Downloads": the card drawn, then off the UI thread written under a free name in
    // the Downloads folder and shown there (`written`, with `lastFile` its path); false when it
    // cannot start (no folder, no card, no worker). A write that fails afterwards is logged and
    // told by `saveFailed`; the file manager's D-Bus call (`revealFile`) runs on the worker.
    Q_INVOKABLE bool saveToDownloads();

    // The card drawn offscreen at its pixel size with the figures given; empty when it cannot be
    // drawn.
    static QImage renderCard(QQmlEngine& engine, qint64 weekWords, const QString& wroteDuration,
        const std::vector<std::int64_t>& weekBars, const QString& ghostName);
    // The private folder of the cards, made on first use; empty when it cannot be made.
    static QString privateFolder();

Q_SIGNALS:
    void changed();
    void written();
    void saveFailed();

private:
    QImage card();
    std::optional<QString> writePrivateCard();

    qint64 weekWords_ = 0;
    QString wroteDuration_ = QStringLiteral("0m");
    QVariantList weekBars_;
    QString ghostName_ = QStringLiteral("Zib");
    QString downloadsFolder_;
    QString lastFile_;
    Support::OwnerToken owner_;
};

} // namespace CorvelleUI
