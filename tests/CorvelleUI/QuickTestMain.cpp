// The view tests: Qt Quick Test over the CorvelleUI module, on the X11 desktop the runner starts,
// with the OpenGL scene graph. It refuses to run anywhere else, so that a view test never passes
// on a backend that draws neither shaders nor what users see.
#include <cstdlib>
#include <memory>
#include <vector>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include "CorvelleUI/Assistant/ZibboDrafts.h"
#include "CorvelleUI/Calls/LiveCallPanelSelection.h"
#include "CorvelleUI/Panels/DictationRecoveryViewModel.h"
#include "CorvelleUI/Panels/NotepadNoteModel.h"
#include "ChannelViewFixtures.h"
#include "DictionaryViewFixtures.h"
#include "HubViewFixtures.h"
#include "HubListFixtures.h"
#include "SettingsViewFixtures.h"
#include "LibraryViewFixtures.h"
#include "CallsViewFixtures.h"
#include "ChatViewFixtures.h"
#include "LivePanelFixtures.h"
#include "ReplyViewFixtures.h"
#include "RoomViewFixtures.h"
#include "OnboardingViewFixtures.h"
#include "MissionsViewFixtures.h"
#include "ModesViewFixtures.h"
#include "ChannelPageViewFixtures.h"
#include "ChannelDashboardViewFixtures.h"
#include "ChannelChatFixtures.h"
#include "ChannelSettingsViewFixtures.h"
#include "RecordForChannelViewFixtures.h"
#include "TaskViewFixtures.h"
#include "ChannelCallsViewFixtures.h"
#include "AgendaViewFixtures.h"
#include "ViewFrames.h"

Q_IMPORT_QML_PLUGIN(CorvelleUIPlugin)

// Recovery models for the view tests, over a clipboard that takes the text or refuses it, with
// what reached the clipboard and how often the view asked to close.
class RecoveryModels : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString copiedText MEMBER copiedText_ NOTIFY changed)
    Q_PROPERTY(int closeRequests MEMBER closeRequests_ NOTIFY changed)
    Q_PROPERTY(bool pasteboardAccepts MEMBER pasteboardAccepts_ NOTIFY changed)

public:
    // With an empty header, the model's own.
    Q_INVOKABLE QObject* make(const QString& text, const QString& header = QString())
    {
        copiedText_.clear();
        closeRequests_ = 0;
        Q_EMIT changed();
        auto model = CorvelleUI::DictationRecoveryViewModel::create(
            text.toStdString(),
            [this](const std::string& copied) {
                if (!pasteboardAccepts_) {
                    return false;
                }
                copiedText_ = QString::fromStdString(copied);
                Q_EMIT changed();
                return true;
            },
            [](double, std::function<void()>) {},
            [this] {
                ++closeRequests_;
                Q_EMIT changed();
            },
            [] {},
            header.isEmpty() ? std::string(CorvelleUI::DictationRecoveryViewModel::failedInsertHeader)
                             : header.toStdString());
        models_.push_back(model);
        // Returned to QML, but owned here.
        QQmlEngine::setObjectOwnership(model.get(), QQmlEngine::CppOwnership);
        return model.get();
    }

Q_SIGNALS:
    void changed();

private:
    std::vector<std::shared_ptr<CorvelleUI::DictationRecoveryViewModel>> models_;
    QString copiedText_;
    int closeRequests_ = 0;
    bool pasteboardAccepts_ = true;
};

// Notes for the notepad views: each keeps its text here, as a notepad would, and `text` reads
// what the editor last wrote.
class NoteModels : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    // With an empty header, the model's own.
    Q_INVOKABLE QObject* make(const QString& text, const QString& header = QString())
    {
        text_ = text.toStdString();
        Q_EMIT changed();
        auto model = std::make_shared<CorvelleUI::NotepadNoteModel>([this] { return text_; },
            [this](std::string written) {
                text_ = std::move(written);
                Q_EMIT changed();
            });
        models_.push_back(model);
        QQmlEngine::setObjectOwnership(model.get(), QQmlEngine::CppOwnership);
        return model.get();
    }
    QString text() const { return QString::fromStdString(text_); }

Q_SIGNALS:
    void changed();

private:
    std::vector<std::shared_ptr<CorvelleUI::NotepadNoteModel>> models_;
    std::string text_;
};

// Live-call selections for the chip's view tests, at a recording time and pause state; owned here.
class LiveSelections : public QObject {
    Q_OBJECT

public:
    Q_INVOKABLE QObject* make(int seconds, bool paused)
    {
        auto selection = std::make_shared<CorvelleUI::LiveCallPanelSelection>();
        selection->setRecordingSeconds(seconds);
        selection->setPaused(paused);
        selections_.push_back(selection);
        QQmlEngine::setObjectOwnership(selection.get(), QQmlEngine::CppOwnership);
        return selection.get();
    }
    Q_INVOKABLE void setPaused(QObject* selection, bool paused)
    {
        qobject_cast<CorvelleUI::LiveCallPanelSelection*>(selection)->setPaused(paused);
    }

private:
    std::vector<std::shared_ptr<CorvelleUI::LiveCallPanelSelection>> selections_;
};

// The assistant's drafts for the action cards' view tests, over closures that take or refuse
// each draft as `succeeds` says and keep what reached them; drafts made from plain values,
// since QML cannot build the draft structs. The recording "rec1" names ana@firm.com.
class DraftCards : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool succeeds MEMBER succeeds_ NOTIFY changed)
    Q_PROPERTY(int sendCount MEMBER sendCount_ NOTIFY changed)
    Q_PROPERTY(int scheduleCount MEMBER scheduleCount_ NOTIFY changed)
    Q_PROPERTY(QStringList lastRecipients MEMBER lastRecipients_ NOTIFY changed)
    Q_PROPERTY(QStringList lastAttendees MEMBER lastAttendees_ NOTIFY changed)
    Q_PROPERTY(QDateTime lastStart MEMBER lastStart_ NOTIFY changed)

public:
    Q_INVOKABLE QObject* makeViewModel()
    {
        succeeds_ = true;
        sendCount_ = scheduleCount_ = 0;
        lastRecipients_.clear();
        lastAttendees_.clear();
        Q_EMIT changed();
        auto model = std::make_unique<CorvelleUI::ZibboDrafts>(CorvelleUI::ZibboDrafts::Actions {
            .saveNote = [this](const std::string&, const std::string&) { return succeeds_; },
            .sendEmail =
                [this](const ZibboCore::EmailDraft& draft, const std::optional<std::string>&) {
                    ++sendCount_;
                    lastRecipients_ = strings(draft.to);
                    Q_EMIT changed();
                    return succeeds_;
                },
            .scheduleEvent =
                [this](const ZibboCore::EventDraft& draft) {
                    ++scheduleCount_;
                    lastAttendees_ = strings(draft.attendees);
                    lastStart_ = draft.start
                        ? QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(draft.start->secondsSince1970() * 1000.0))
                        : QDateTime();
                    Q_EMIT changed();
                    return succeeds_;
                },
            .recordingText = [](const std::string& id) -> std::optional<std::string> {
                if (id != "rec1")
                    return std::nullopt;
                return std::string("Ana (ana@firm.com) sends the deck on Friday.");
            },
            .now = {},
        });
        QQmlEngine::setObjectOwnership(model.get(), QQmlEngine::CppOwnership);
        models_.push_back(std::move(model));
        return models_.back().get();
    }
    Q_INVOKABLE void setSelfEmail(QObject* model, const QString& address)
    {
        qobject_cast<CorvelleUI::ZibboDrafts*>(model)->setSelfEmail(
            address.isEmpty() ? std::nullopt : std::optional(address.toStdString()));
    }
    Q_INVOKABLE QVariant emailDraft(const QString& id, const QStringList& to, const QVariantMap& provenance)
    {
        return QVariant::fromValue(ZibboCore::EmailDraft { .id = id.toStdString(),
            .to = standardStrings(to),
            .subject = "Slides for Friday",
            .body = "Hi,\n\nHere are the slides.",
            .provenance = provenanceOf(provenance) });
    }
    // `start` as an internet date-time, or empty for a draft without one.
    Q_INVOKABLE QVariant eventDraft(const QString& id, const QString& start, const QStringList& attendees)
    {
        ZibboCore::EventDraft draft { .id = id.toStdString(), .title = "Launch review" };
        draft.start = ZibboCore::ActionDateParser::date(start.toStdString());
        draft.durationMinutes = 45;
        draft.attendees = standardStrings(attendees);
        return QVariant::fromValue(draft);
    }

Q_SIGNALS:
    void changed();

private:
    static QStringList strings(const std::vector<std::string>& values)
    {
        QStringList list;
        for (const std::string& value : values)
            list.append(QString::fromStdString(value));
        return list;
    }
    static std::vector<std::string> standardStrings(const QStringList& values)
    {
        std::vector<std::string> list;
        for (const QString& value : values)
            list.push_back(value.toStdString());
        return list;
    }
    static ZibboCore::DraftProvenance provenanceOf(const QVariantMap& values)
    {
        ZibboCore::DraftProvenance provenance;
        for (auto it = values.begin(); it != values.end(); ++it)
            provenance[it.key().toStdString()] = it.value().toString().toStdString();
        return provenance;
    }

    std::vector<std::unique_ptr<CorvelleUI::ZibboDrafts>> models_;
    bool succeeds_ = true;
    int sendCount_ = 0;
    int scheduleCount_ = 0;
    QStringList lastRecipients_;
    QStringList lastAttendees_;
    QDateTime lastStart_;
};

namespace {

QString rendererName()
{
    QOpenGLContext context;
    if (!context.create()) {
        return {};
    }
    QOffscreenSurface surface;
    surface.create();
    if (!context.makeCurrent(&surface)) {
        return {};
    }
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    QString result = name != nullptr ? QString::fromLatin1(name) : QString();
    context.doneCurrent();
    return result;
}

} // namespace

class ViewTestSetup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
            qFatal("the view tests need the X11 desktop of scripts/test-services (platform %s)",
                qPrintable(QGuiApplication::platformName()));
        }
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        const QString renderer = rendererName();
        if (!renderer.contains(QStringLiteral("llvmpipe"))) {
            qFatal("the view tests draw with Mesa's llvmpipe, not '%s'", qPrintable(renderer));
        }
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        // The static module's qmldir is at qrc:/CorvelleUI/.
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->rootContext()->setContextProperty(QStringLiteral("recoveryModels"), &recoveryModels_);
        engine->rootContext()->setContextProperty(QStringLiteral("noteModels"), &noteModels_);
        engine->rootContext()->setContextProperty(QStringLiteral("liveSelections"), &liveSelections_);
        engine->rootContext()->setContextProperty(QStringLiteral("fakeOpener"), &linkOpener_);
        engine->rootContext()->setContextProperty(QStringLiteral("replyFixtures"), &replyFixtures_);
        engine->rootContext()->setContextProperty(QStringLiteral("draftCards"), &draftCards_);
        engine->rootContext()->setContextProperty(QStringLiteral("hubFixtures"), &hubFixtures_);
        engine->rootContext()->setContextProperty(QStringLiteral("hubListFixtures"), &hubListFixtures_);
        engine->rootContext()->setContextProperty(QStringLiteral("callsFixtures"), &callsFixtures_);
        engine->rootContext()->setContextProperty(QStringLiteral("channelFixtures"), &channelFixtures_);
        engine->rootContext()->setContextProperty(QStringLiteral("chatModels"), &chatModels_);
        engine->rootContext()->setContextProperty(QStringLiteral("settingsFixtures"), &settingsFixtures_);
        engine->rootContext()->setContextProperty(QStringLiteral("dictionaryFixtures"), &dictionaryFixtures_);
        engine->rootContext()->setContextProperty(QStringLiteral("roomFixtures"), &roomFixtures_);
        engine->rootContext()->setContextProperty(QStringLiteral("missionsFixtures"), &missionsFixtures_);
        engine->rootContext()->setContextProperty(QStringLiteral("libraryFixtures"), &libraryFixtures_);
        engine->rootContext()->setContextProperty(QStringLiteral("livePanels"), &livePanels_);
        engine->rootContext()->setContextProperty(QStringLiteral("modesFixtures"), &modesFixtures_);
        engine->rootContext()->setContextProperty(QStringLiteral("onboardingFixtures"), &onboardingFixtures_);
        engine->rootContext()->setContextProperty(QStringLiteral("channelPageFixtures"), &channelPageFixtures_);
        engine->rootContext()->setContextProperty(QStringLiteral("dashboardFixtures"), &dashboardFixtures_);
        engine->rootContext()->setContextProperty(QStringLiteral("agendaFixtures"), &agendaFixtures_);
        engine->rootContext()->setContextProperty(QStringLiteral("channelChatFixtures"), &channelChatFixtures_);
        engine->rootContext()->setContextProperty(QStringLiteral("channelSettingsFixtures"), &channelSettingsFixtures_);
        engine->rootContext()->setContextProperty(QStringLiteral("recordForChannelFixtures"), &recordForChannelFixtures_);
        engine->rootContext()->setContextProperty(QStringLiteral("taskFixtures"), &taskFixtures_);
        engine->rootContext()->setContextProperty(QStringLiteral("channelCallsFixtures"), &channelCallsFixtures_);
        viewFrames_.setEngine(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("viewFrames"), &viewFrames_);
        const char* folder = std::getenv("CORVELLE_SCREENSHOTS");
        engine->rootContext()->setContextProperty(
            QStringLiteral("screenshotFolder"), QString::fromLocal8Bit(folder != nullptr ? folder : "/tmp"));
    }

private:
    RecoveryModels recoveryModels_;
    NoteModels noteModels_;
    LiveSelections liveSelections_;
    RecordingLinkOpener linkOpener_;
    ReplyFixtures replyFixtures_;
    DraftCards draftCards_;
    HubFixtures hubFixtures_;
    HubListFixtures hubListFixtures_;
    CallsFixtures callsFixtures_;
    ChannelFixtures channelFixtures_;
    ChatModels chatModels_;
    SettingsFixtures settingsFixtures_;
    DictionaryFixtures dictionaryFixtures_;
    RoomFixtures roomFixtures_;
    MissionsFixtures missionsFixtures_;
    LibraryViewFixtures libraryFixtures_;
    LivePanels livePanels_;
    ModesFixtures modesFixtures_;
    OnboardingFixtures onboardingFixtures_;
    ChannelPageFixtures channelPageFixtures_;
    ChannelDashboardFixtures dashboardFixtures_;
    AgendaViewFixtures agendaFixtures_;
    ChannelChatFixtures channelChatFixtures_;
    ChannelSettingsFixtures channelSettingsFixtures_;
    RecordForChannelFixtures recordForChannelFixtures_;
    TaskFixtures taskFixtures_;
    ChannelCallsViewFixtures channelCallsFixtures_;
    ViewFrames viewFrames_;
};

QUICK_TEST_MAIN_WITH_SETUP(CorvelleUIViewTests, ViewTestSetup)

#include "QuickTestMain.moc"

// The fixtures' meta-objects are compiled here, where their headers are already parsed, rather than
// in a translation unit of their own that would parse every fixture again.
#include "moc_AgendaViewFixtures.cpp"
#include "moc_CallsViewFixtures.cpp"
#include "moc_ChannelCallsViewFixtures.cpp"
#include "moc_ChannelChatFixtures.cpp"
#include "moc_ChannelDashboardViewFixtures.cpp"
#include "moc_ChannelPageViewFixtures.cpp"
#include "moc_ChannelSettingsViewFixtures.cpp"
#include "moc_ChannelViewFixtures.cpp"
#include "moc_ChatViewFixtures.cpp"
#include "moc_DictionaryViewFixtures.cpp"
#include "moc_HubListFixtures.cpp"
#include "moc_HubViewFixtures.cpp"
#include "moc_LibraryViewFixtures.cpp"
#include "moc_LivePanelFixtures.cpp"
#include "moc_MissionsViewFixtures.cpp"
#include "moc_ModesViewFixtures.cpp"
#include "moc_OnboardingViewFixtures.cpp"
#include "moc_RecordForChannelViewFixtures.cpp"
#include "moc_ReplyViewFixtures.cpp"
#include "moc_RoomViewFixtures.cpp"
#include "moc_SettingsViewFixtures.cpp"
#include "moc_TaskViewFixtures.cpp"
#include "moc_ViewFrames.cpp"
