#include "CorvelleUI/Missions/RecapSharing.h"

#include <memory>
#include <mutex>
#include <stdexcept>

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickGraphicsDevice>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <QQuickWindow>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include "CorvelleUI/Hub/SoftwareBackend.h"
#include "Support/Log.h"
#include "Support/UiThread.h"

namespace CorvelleUI {

namespace RecapFiles {

std::vector<std::int64_t> sevenBars(const std::vector<std::int64_t>& bars)
{
    std::vector<std::int64_t> seven(bars.begin(), bars.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(bars.size(), 7)));
    seven.resize(7, 0);
    return seven;
}

QString downloadsBaseName(const QDateTime& localTime)
{
    return QStringLiteral("voxlet Recap ") + QLocale::c().toString(localTime, QStringLiteral("yyyy-MM-dd HH.mm.ss"));
}

QString freeFileName(const QString& folder, const QString& base)
{
    const QDir dir(folder);
    QString path = dir.filePath(base + QStringLiteral(".png"));
    for (int number = 2; QFileInfo::exists(path); ++number)
        path = dir.filePath(base + QStringLiteral(" ") + QString::number(number) + QStringLiteral(".png"));
    return path;
}

bool writePNG(const QImage& image, const QString& path, bool privateFile)
{
    if (image.isNull())
        return false;
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (privateFile)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!image.save(&file, "PNG")) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace RecapFiles

namespace {

    std::mutex& recapSharingDesktopLock()
    {
        static std::mutex lock;
        return lock;
    }

    RecapSharing::Desktop& recapSharingDesktop()
    {
        static RecapSharing::Desktop desktop = RecapSharing::defaultDesktop();
        return desktop;
    }

    // The private folder lives until the process ends (QTemporaryDir removes it then).
    QTemporaryDir* recapSharingFolder()
    {
        static std::unique_ptr<QTemporaryDir> folder = [] {
            auto made = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("corvelle-recap-XXXXXX")));
            if (!made->isValid())
                return std::unique_ptr<QTemporaryDir>();
            QFile::setPermissions(made->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            return made;
        }();
        return folder.get();
    }

    std::vector<std::int64_t> recapSharingNumbers(const QVariantList& list)
    {
        std::vector<std::int64_t> numbers;
        for (const auto& value : list)
            numbers.push_back(value.toLongLong());
        return numbers;
    }

} // namespace

namespace {

struct RecapSharingWork {
    std::shared_ptr<Support::Executor> executor;
    std::shared_ptr<Support::MainQueue> mainQueue;
};

RecapSharingWork& recapSharingWork()
{
    static RecapSharingWork work;
    return work;
}

} // namespace

void RecapSharing::setDesktop(Desktop desktop)
{
    std::lock_guard guard(recapSharingDesktopLock());
    recapSharingDesktop() = std::move(desktop);
}

void RecapSharing::setWork(std::shared_ptr<Support::Executor> executor, std::shared_ptr<Support::MainQueue> mainQueue)
{
    std::lock_guard guard(recapSharingDesktopLock());
    recapSharingWork() = { std::move(executor), std::move(mainQueue) };
}

RecapSharing::Desktop RecapSharing::defaultDesktop()
{
    return Desktop {
        .openFile = [](const QUrl& file) { return QDesktopServices::openUrl(file); },
        .revealFile =
            [](const QString& path) {
                // The file manager selects the file; without one on the bus the folder opens.
                auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                    QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
                    QStringLiteral("ShowItems"));
                call << QStringList { QUrl::fromLocalFile(path).toString() } << QString();
                Support::UiThread::expectOff("D-Bus call org.freedesktop.FileManager1.ShowItems");
                const auto reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
                if (reply.type() != QDBusMessage::ReplyMessage)
                    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
            },
    };
}

RecapSharing::RecapSharing(QObject* parent)
    : QObject(parent)
{
}

RecapSharing::~RecapSharing() = default;

QString RecapSharing::downloadsFolder() const
{
    return downloadsFolder_.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)
                                      : downloadsFolder_;
}

void RecapSharing::setDownloadsFolder(const QString& folder)
{
    if (folder == downloadsFolder_)
        return;
    downloadsFolder_ = folder;
    Q_EMIT changed();
}

QString RecapSharing::privateFolder()
{
    const auto* folder = recapSharingFolder();
    return folder ? folder->path() : QString();
}

QImage RecapSharing::card()
{
    auto* engine = qmlEngine(this);
    if (!engine)
        return {};
    return renderCard(*engine, weekWords_, wroteDuration_, recapSharingNumbers(weekBars_), ghostName_);
}

std::optional<QString> RecapSharing::writePrivateCard()
{
    const auto folder = privateFolder();
    if (folder.isEmpty()) {
        Support::Log::error("Corvelle recap: the private folder could not be made");
        return std::nullopt;
    }
    const auto image = card();
    const auto path = QDir(folder).filePath(
        QStringLiteral("corvelle-recap-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
        + QStringLiteral(".png"));
    if (!RecapFiles::writePNG(image, path, true)) {
        Support::Log::error("Corvelle recap: the card could not be written");
        return std::nullopt;
    }
    // The card before this one goes: the folder holds one card at a time.
    for (const auto& older : QDir(folder).entryInfoList({ QStringLiteral("corvelle-recap-*.png") }, QDir::Files)) {
        if (older.absoluteFilePath() != QFileInfo(path).absoluteFilePath())
            QFile::remove(older.absoluteFilePath());
    }
    lastFile_ = path;
    Q_EMIT written();
    return path;
}

bool RecapSharing::openImage()
{
    const auto path = writePrivateCard();
    if (!path)
        return false;
    Desktop desktop;
    {
        std::lock_guard guard(recapSharingDesktopLock());
        desktop = recapSharingDesktop();
    }
    return desktop.openFile && desktop.openFile(QUrl::fromLocalFile(*path));
}

bool RecapSharing::copyImage()
{
    const auto path = writePrivateCard();
    if (!path)
        return false;
    auto* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    QImage image(*path);
    auto* data = new QMimeData;
    data->setImageData(image);
    data->setUrls({ QUrl::fromLocalFile(*path) });
    clipboard->setMimeData(data);
    return true;
}

bool RecapSharing::saveToDownloads()
{
    const auto folder = downloadsFolder();
    if (folder.isEmpty())
        return false;
    Desktop desktop;
    RecapSharingWork work;
    {
        std::lock_guard guard(recapSharingDesktopLock());
        desktop = recapSharingDesktop();
        work = recapSharingWork();
    }
    if (!work.executor || !work.mainQueue) {
        Support::Log::error("Corvelle recap: the card could not be saved in the Downloads folder (no worker)");
        return false;
    }
    auto image = card();
    if (image.isNull()) {
        Support::Log::error("Corvelle recap: the card could not be saved in the Downloads folder");
        return false;
    }
    Support::AsyncFlow(work.executor, work.mainQueue)
        .attempt(
            owner_,
            [folder, image = std::move(image), reveal = desktop.revealFile,
                base = RecapFiles::downloadsBaseName(QDateTime::currentDateTime())](std::stop_token) {
                const auto path = RecapFiles::freeFileName(folder, base);
                if (!RecapFiles::writePNG(image, path, false))
                    throw std::runtime_error("the card could not be written");
                if (reveal)
                    reveal(path);
                return path;
            },
            [this](const QString& path) {
                lastFile_ = path;
                Q_EMIT written();
            },
            [this](const std::exception& error) {
                Support::Log::error("Corvelle recap: the card could not be saved in the Downloads folder: {}", error.what());
                Q_EMIT saveFailed();
            });
    return true;
}

namespace {

// The card's view in `window`'s content, with the figures given; none (and a log line) when the
// view cannot be made.
std::unique_ptr<QObject> placeCard(QQmlEngine& engine, QQuickWindow& window, QSize logical, qint64 weekWords,
    const QString& wroteDuration, const std::vector<std::int64_t>& weekBars, const QString& ghostName)
{
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/CorvelleUI/Missions/RecapCardExportView.qml")));
    if (!component.isReady()) {
        Support::Log::error("Corvelle recap: the card view could not be made: {}", component.errorString().toStdString());
        return {};
    }
    QVariantList bars;
    for (const auto value : RecapFiles::sevenBars(weekBars))
        bars.append(QVariant::fromValue<qint64>(value));
    std::unique_ptr<QObject> root(component.createWithInitialProperties({ { QStringLiteral("weekWords"), weekWords },
        { QStringLiteral("wroteDuration"), wroteDuration }, { QStringLiteral("weekBars"), bars },
        { QStringLiteral("ghostName"), ghostName } }));
    auto* item = qobject_cast<QQuickItem*>(root.get());
    if (!item) {
        Support::Log::error("Corvelle recap: the card view could not be made: {}", component.errorString().toStdString());
        return {};
    }
    item->setParentItem(window.contentItem());
    item->setSize(logical);
    return root;
}

void renderFrame(QQuickRenderControl& control)
{
    control.polishItems();
    control.beginFrame();
    control.sync();
    control.render();
    control.endFrame();
}

// Qt Quick's software backend draws the card straight into an image, with no OpenGL context.
QImage renderCardInSoftware(QQmlEngine& engine, QSize logical, QSize pixels, qint64 weekWords,
    const QString& wroteDuration, const std::vector<std::int64_t>& weekBars, const QString& ghostName)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(RecapFiles::cardScale);
    image.fill(Qt::transparent);
    QQuickRenderControl control;
    QQuickWindow window(&control);
    window.resize(logical);
    window.contentItem()->setSize(logical);
    auto target = QQuickRenderTarget::fromPaintDevice(&image);
    target.setDevicePixelRatio(RecapFiles::cardScale);
    window.setRenderTarget(target);
    auto root = placeCard(engine, window, logical, weekWords, wroteDuration, weekBars, ghostName);
    if (!root)
        return {};
    renderFrame(control);
    qobject_cast<QQuickItem*>(root.get())->setParentItem(nullptr);
    root.reset();
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

QImage RecapSharing::renderCard(QQmlEngine& engine, qint64 weekWords, const QString& wroteDuration,
    const std::vector<std::int64_t>& weekBars, const QString& ghostName)
{
    const QSize logical(RecapFiles::cardWidth, RecapFiles::cardHeight);
    const QSize pixels = logical * RecapFiles::cardScale;
    if (drawsWithSoftwareBackend())
        return renderCardInSoftware(engine, logical, pixels, weekWords, wroteDuration, weekBars, ghostName);

    QOffscreenSurface surface;
    surface.setFormat(QSurfaceFormat::defaultFormat());
    surface.create();
    QOpenGLContext context;
    context.setFormat(QSurfaceFormat::defaultFormat());
    if (!context.create() || !context.makeCurrent(&surface))
        return {};
    auto* gl = context.functions();
    GLuint texture = 0;
    gl->glGenTextures(1, &texture);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pixels.width(), pixels.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl->glBindTexture(GL_TEXTURE_2D, 0);

    QImage image;
    {
        QQuickRenderControl control;
        QQuickWindow window(&control);
        window.setGraphicsDevice(QQuickGraphicsDevice::fromOpenGLContext(&context));
        window.resize(logical);
        window.contentItem()->setSize(logical);
        if (control.initialize()) {
            auto target = QQuickRenderTarget::fromOpenGLTexture(texture, pixels);
            target.setDevicePixelRatio(RecapFiles::cardScale);
            window.setRenderTarget(target);

            if (auto root = placeCard(engine, window, logical, weekWords, wroteDuration, weekBars, ghostName)) {
                renderFrame(control);

                GLuint framebuffer = 0;
                gl->glGenFramebuffers(1, &framebuffer);
                gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
                gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
                QImage read(pixels, QImage::Format_RGBA8888_Premultiplied);
                gl->glReadPixels(0, 0, pixels.width(), pixels.height(), GL_RGBA, GL_UNSIGNED_BYTE, read.bits());
                gl->glBindFramebuffer(GL_FRAMEBUFFER, context.defaultFramebufferObject());
                gl->glDeleteFramebuffers(1, &framebuffer);
                // OpenGL's rows run from the bottom up.
                image = read.mirrored().convertToFormat(QImage::Format_ARGB32);
                image.setDevicePixelRatio(RecapFiles::cardScale);
                qobject_cast<QQuickItem*>(root.get())->setParentItem(nullptr);
            }
        }
    }
    context.makeCurrent(&surface);
    gl->glDeleteTextures(1, &texture);
    context.doneCurrent();
    return image;
}

} // namespace CorvelleUI

#include "moc_RecapSharing.cpp"
