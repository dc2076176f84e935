#pragma once

#include "DeckTestSupport.h"
#include "ModalWatcher.h"
#include "WavFixtures.h"

#include "AssetBrowser/AssetCommands.h"
#include "AudioBin/MasterAssetFolder.h"
#include "AudioFile.h"
#include "AudioFileAuditionWidget.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Controls/TwoColumnGraphicsLayout.h"
#include "Deck/DeckControls.h"
#include "ManagedObjectSelectionModel.h"
#include "ManagedObjectDragDropMimeData.h"
#include "Model/EventSound.h"
#include "Model/MultiSound.h"
#include "Model/SoundScatterer.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGraphicsScene>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

// The deck fixture with instruments of every kind on the event's timeline, generated audio
// files imported into the project, a wide view for whole panels, and drops and menus driven as
// the user would.
class InstrumentDeckTest : public DeckTest
{
protected:
    void SetUp() override
    {
        DeckTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(outside.isValid());
        scene->setSceneRect(0, 0, 1400, 240);
        view->resize(1400, 240);
        if (MasterAssetFolder* master = MasterAssetFolder::existingInstance(project->dataSet->model()))
            QDir().mkpath(master->assetsFolder().absolutePath());
        // An event of the project with its tracks, so that its instruments are in the graph.
        owner = project->addEvent(QString(), QStringLiteral("Instruments"));
        ASSERT_NE(owner, nullptr);
        UndoMacroScope edit(QStringLiteral("Set Up"));
        owner->objectCreated();
        owner->setUpNewEvent(project->workspace, false);
        ASSERT_FALSE(owner->groupTracks().isEmpty());
    }

    // An instrument of the entity on the owner's first group track, on the timeline.
    template <typename T> T* instrument(const char* entity, const QString& name = QString())
    {
        UndoMacroScope edit(QStringLiteral("Add Instrument"));
        ManagedObjectPtr made = createNewObject(owner, QString::fromLatin1(entity));
        project->held.append(made);
        auto* module = qobject_cast<T*>(made.data());
        if (!module)
            return nullptr;
        module->addRelationshipDestination("audioTrack", owner->groupTracks().first());
        module->addRelationshipDestination("parameter", owner->timeline());
        if (!name.isEmpty())
            module->setName(name);
        return module;
    }

    // A new entry of the entity for a playlist, not yet in one.
    template <typename T> T* entry(const char* entity, const QString& name)
    {
        UndoMacroScope edit(QStringLiteral("Add Entry"));
        ManagedObjectPtr made = createNewObject(owner, QString::fromLatin1(entity));
        project->held.append(made);
        auto* sound = qobject_cast<T*>(made.data());
        if (sound)
            sound->setName(name);
        return sound;
    }

    // A multi sound on the timeline holding single sounds named by the letters given.
    MultiSound* playlist(const QStringList& names)
    {
        auto* multi = instrument<MultiSound>("MultiSound");
        if (!multi)
            return nullptr;
        for (const QString& name : names) {
            SingleSound* sound = entry<SingleSound>("SingleSound", name);
            UndoMacroScope edit(QStringLiteral("Add Entry"));
            multi->addSound(sound);
        }
        return multi;
    }

    static QStringList names(const MultiSound* multi)
    {
        QStringList result;
        for (Sound* sound : multi->sounds())
            result << sound->name();
        return result;
    }

    // A generated WAV file outside the project.
    QString wav(const QString& name, double seconds = 0.25)
    {
        WavFixture fixture;
        fixture.rate = 8000;
        fixture.channels = 1;
        const QString path = outside.filePath(name);
        EXPECT_TRUE(fixture.writeSine(path, int(seconds * 8000), 440.0));
        return path;
    }

    // The file imported into the project's assets.
    AudioFile* importedFile(const QString& name)
    {
        ImportAudioFilesCommand import(project->workspace, {wav(name)}, QString());
        if (!import.canExecute())
            return nullptr;
        import.execute();
        return import.importedAudioFiles().value(0);
    }

    // Places the widget at the origin of the scene at its preferred size (or the given one).
    template <typename T> T* show(T* widget, const QSizeF& size = QSizeF())
    {
        scene->addItem(widget);
        widget->setContext(editorContext);
        widget->setGeometry(QRectF(QPointF(0, 0), size.isValid() ? size : widget->effectiveSizeHint(Qt::PreferredSize)));
        QCoreApplication::processEvents();
        return widget;
    }

    QPointF centreOf(QGraphicsItem* item) const { return item->mapToScene(item->boundingRect().center()); }

    // Enters, moves over and (when the move was accepted and `release`) drops on the scene
    // point through the view's viewport; the drop action the target settled on.
    Qt::DropAction drop(QMimeData* data, const QPointF& at, bool release = true)
    {
        QWidget* port = view->viewport();
        const QPoint point = view->mapFromScene(at);
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QDragEnterEvent enter(point, offered, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &enter);
        QDragMoveEvent move(point, offered, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &move);
        const Qt::DropAction action = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
        if (release && action != Qt::IgnoreAction) {
            QDropEvent dropped(point, offered, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(port, &dropped);
        } else {
            QDragLeaveEvent leave;
            QApplication::sendEvent(port, &leave);
        }
        return action;
    }

    static QMimeData* objectsDrag(const QList<ManagedObject*>& objects, const QString& format)
    {
        auto* data = new ManagedObjectDragDropMimeData;
        data->setObjects(format, objects);
        return data;
    }

    static QMimeData* urlsDrag(const QStringList& paths)
    {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data->setUrls(urls);
        return data;
    }

    // The entries of the popup menu that `open` shows (visible, no separators; disabled ones
    // marked "(disabled)"), choosing the entry `choose` when given; "<none>" when none opens.
    QStringList popupMenu(const std::function<void()>& open, const QString& choose = QString())
    {
        QStringList seen{QStringLiteral("<none>")};
        // Polls, since the input that opens the menu may turn the event loop before it opens.
        QTimer poll;
        poll.setInterval(5);
        int tries = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!popup) {
                if (++tries > 100)
                    poll.stop();
                return;
            }
            poll.stop();
            seen.clear();
            QAction* chosen = nullptr;
            for (QAction* action : popup->actions()) {
                if (!action->isVisible() || action->isSeparator())
                    continue;
                seen << (action->isEnabled() ? action->text() : action->text() + QStringLiteral(" (disabled)"));
                if (action->text() == choose)
                    chosen = action;
            }
            popup->hide();
            if (chosen)
                chosen->trigger();
        });
        poll.start();
        open();
        QCoreApplication::processEvents();
        poll.stop();
        return seen;
    }

    void rightClick(const QPointF& at) { press(at, {}, Qt::RightButton); release(at, {}, Qt::RightButton); }
    void click(const QPointF& at, Qt::KeyboardModifiers modifiers = {})
    {
        press(at, modifiers);
        release(at, modifiers);
    }

    QTemporaryDir outside;
    // The event the instruments are made in.
    Event* owner = nullptr;
};
