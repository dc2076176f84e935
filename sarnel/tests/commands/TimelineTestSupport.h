#pragma once

#include "CommandsTestSupport.h"

#include "Model/GameParameter.h"
#include "Model/Marker.h"
#include "Model/MarkerTrack.h"
#include "Model/NewObject.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

using Objects = QList<ManagedObject*>;

// Events with instruments and markers on their timeline or a game parameter, for the commands
// that move, split and trim timeline items.
class TimelineCommandsTest : public CommandsTest
{
protected:
    // A single sound (of the file, when given) on the event's first group track and the axis
    // (the timeline when none).
    SingleSound* placedSound(
        Event* event, double start, double length, AudioFile* file = nullptr, Parameter* axis = nullptr)
    {
        SingleSound* sound = soundOf(event, file);
        edit([&] {
            if (axis)
                sound->setParameter(axis);
            sound->setStart(start);
            sound->setLength(length);
        });
        return sound;
    }

    GameParameter* gameParameter(Event* event, const QString& name, double minimum, double maximum)
    {
        Parameter* made = nullptr;
        edit([&] {
            made = event->findOrCreateBuiltInParameter(
                &GameParameter::staticMetaObject, name, minimum, maximum);
        });
        return qobject_cast<GameParameter*>(made);
    }

    void setCursor(Parameter* axis, double position)
    {
        edit([&] { axis->setCursorPositionFromRuntime(position); });
    }

    // A marker of the entity on the event's first marker track.
    template <typename T> T* newMarker(Event* event, const char* entity, double position, double length = 0.0)
    {
        T* marker = nullptr;
        edit([&] {
            ManagedObjectPtr made = createNewObject(event->timeline(), QString::fromLatin1(entity),
                [&](ManagedObject* object) { event->timeline()->addMarker(qobject_cast<Marker*>(object)); });
            held.append(made);
            marker = qobject_cast<T*>(made.data());
            ASSERT_NE(marker, nullptr);
            marker->setMarkerTrack(event->markerTracks().first());
            marker->setPosition(position);
            marker->setLength(length);
        });
        return marker;
    }

    // An audio file of the seconds at 8000 Hz, mono, written in the assets folder and known to be
    // that long.
    AudioFile* audioOfSeconds(const QString& path, double seconds)
    {
        EXPECT_TRUE(writeFile(path, int(seconds * 8000), 1));
        AudioFile* file = audioFile(path);
        edit([&] { file->setFileInfo(8.0f, seconds, 1); });
        return file;
    }

    // The last step undone and redone saves the project as it was saved after the step.
    void expectUndoAndRedoSaveTheSame()
    {
        QTemporaryDir done;
        QTemporaryDir redone;
        const QMap<QString, QByteArray> saved = savedFiles(project.get(), done.path());
        ASSERT_FALSE(saved.isEmpty());
        undoStack()->undo();
        undoStack()->redo();
        const QMap<QString, QByteArray> again = savedFiles(project.get(), redone.path());
        EXPECT_EQ(again.keys(), saved.keys());
        for (auto file = saved.cbegin(); file != saved.cend(); ++file)
            EXPECT_EQ(again.value(file.key()), file.value()) << file.key().toStdString();
    }

    // Shows the dialog and makes it the active window, so that its fields take focus.
    static void showActive(QWidget* dialog)
    {
        dialog->show();
        QApplication::setActiveWindow(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    }
};
