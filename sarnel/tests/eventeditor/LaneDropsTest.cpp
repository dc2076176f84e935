// Drops on the lanes through drag and drop events on the track view: which drags a lane takes,
// and the instruments that dropped files, events and audio-table keys become, each drop one undo
// step, with the messages of the refused drops.
#include "EventEditorTestSupport.h"
#include "../app/BadImportFiles.h"

#include "AudioBin/AudioTableMimeData.h"
#include "EditorSettings.h"
#include "ManagedObjectDragDropMimeData.h"
#include "Model/EventSound.h"
#include "Model/MultiSound.h"
#include "WavFixtures.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

namespace {

class LaneDropsTest : public EventEditorTest
{
protected:
    void SetUp() override
    {
        EventEditorTest::SetUp();
        if (HasFatalFailure())
            return;
        EditorSettings::instance()->setSnapToRuler(false);
        ASSERT_TRUE(outside.isValid());
    }

    // A point inside the lane of the track, x pixels into the scene.
    QPoint laneAt(AudioTrack* track, double x) const
    {
        AudioTrackGraphicsWidget* row = audioView()->audioContainer()->trackWidget(track);
        return audioView()->mapFromScene(row->mapToScene(QPointF(x, row->size().height() / 2)));
    }

    // Enters, moves over and drops on the viewport point; the action the lane settled on.
    Qt::DropAction drop(QMimeData* data, const QPoint& at, bool release = true)
    {
        QWidget* port = audioView()->viewport();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::LinkAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &move);
        const Qt::DropAction action = move.isAccepted() ? move.dropAction() : Qt::IgnoreAction;
        if (release && action != Qt::IgnoreAction) {
            QDropEvent dropped(at, Qt::CopyAction | Qt::LinkAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(port, &dropped);
        } else {
            QDragLeaveEvent leave;
            QApplication::sendEvent(port, &leave);
        }
        return action;
    }

    QString wav(const QString& name, double seconds)
    {
        WavFixture fixture;
        fixture.rate = 8000;
        fixture.channels = 1;
        const QString path = outside.filePath(name);
        EXPECT_TRUE(fixture.writeSine(path, int(seconds * 8000), 440.0));
        return path;
    }

    QString text(const QString& name)
    {
        const QString path = outside.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not audio");
        return path;
    }

    static QMimeData* urls(const QStringList& paths)
    {
        auto* data = new QMimeData;
        QList<QUrl> list;
        for (const QString& path : paths)
            list << QUrl::fromLocalFile(path);
        data->setUrls(list);
        return data;
    }

    QList<Module*> modulesOn(AudioTrack* track) const { return track->modules().values(); }

    QTemporaryDir outside;
};

TEST_F(LaneDropsTest, GroupLanesTakeFilesEventsAndKeysAndReturnLanesNothing)
{
    AddReturnTrackCommand(QList<ManagedObject*>({ event })).execute();
    Event* other = newEvent(QStringLiteral("Other"));
    openEditor(QSize(900, 600));
    timelineRuler()->setScaleRatio(0.01);
    struct Case
    {
        const char* name;
        std::function<QMimeData*()> data;
        Qt::DropAction expected;
    };
    const QString file = wav("one.wav", 1.0);
    const Case cases[] = {
        { "a file", [&] { return urls({ file }); }, Qt::CopyAction },
        { "a folder", [&] { return urls({ outside.path() }); }, Qt::IgnoreAction },
        { "an event", [&] { return new ManagedObjectDragDropMimeData(QStringLiteral("x"), { other }); }, Qt::LinkAction },
        { "audio-table keys", [] { return new AudioTableMimeData({ "a", "b" }); }, Qt::CopyAction },
        { "plain text", [] { auto* data = new QMimeData; data->setText("x"); return data; }, Qt::IgnoreAction },
    };
    for (const Case& c : cases) {
        std::unique_ptr<QMimeData> data(c.data());
        EXPECT_EQ(drop(data.get(), laneAt(group(0), 300), false), c.expected) << c.name;
        EXPECT_EQ(drop(data.get(), laneAt(event->masterTrack(), 300), false), c.expected) << c.name << " on master";
    }
    std::unique_ptr<QMimeData> data(urls({ file }));
    EXPECT_EQ(drop(data.get(), laneAt(event->returnTracks().first(), 300), false), Qt::IgnoreAction);
}

TEST_F(LaneDropsTest, ADroppedFileBecomesASoundAsLongAsTheFileInOneStep)
{
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    const int steps = undoStack()->count();
    std::unique_ptr<QMimeData> data(urls({ wav("hit.wav", 1.0) }));
    ASSERT_EQ(drop(data.get(), laneAt(group(0), 250)), Qt::CopyAction);
    // The import runs at the next turn of the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modulesOn(group(0)).isEmpty(); }, 5000));
    auto* sound = qobject_cast<SingleSound*>(modulesOn(group(0)).first());
    ASSERT_NE(sound, nullptr);
    EXPECT_NEAR(sound->start(), timelineRuler()->minimum() + (250 + audioView()->horizontalScrollBar()->value()) * 0.01, 0.011);
    EXPECT_NE(sound->audioFile(), nullptr);
    EXPECT_NEAR(sound->length(), 1.0, 1e-3);
    EXPECT_EQ(sound->parameter(), event->timeline());
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Add Sound");
    EXPECT_NE(itemOf(sound), nullptr);

    // Two files are one multi sound with both entries in drop order.
    std::unique_ptr<QMimeData> two(urls({ wav("a.wav", 1.0), wav("b.wav", 2.0) }));
    ASSERT_EQ(drop(two.get(), laneAt(group(1), 100)), Qt::CopyAction);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modulesOn(group(1)).isEmpty(); }, 5000));
    auto* multi = qobject_cast<MultiSound*>(modulesOn(group(1)).first());
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(multi->relationshipDestinations("sounds").size(), 2);
    EXPECT_EQ(undoStack()->undoText(), "Add Multi Sound");
}

TEST_F(LaneDropsTest, UnsupportedFilesImportNothingAndAreListed)
{
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    AnsweringInterceptor boxes(QMessageBox::Ok);
    const QString good = wav("fine.wav", 1.0);
    const QString bad = text("notes.txt");
    ASSERT_FALSE(AudioFile::isSupportedAudioFile(bad));
    std::unique_ptr<QMimeData> one(urls({ good, bad }));
    ASSERT_EQ(drop(one.get(), laneAt(group(0), 200)), Qt::CopyAction);
    QApplication::processEvents();
    ASSERT_EQ(boxes.titles, QStringList({ "Error Importing Asset" }));
    const QString noAudio = QStringLiteral(" (it is no audio file (MIDI files, tracker modules, sample banks, playlists and "
                                           "DLS collections are not imported))");
    EXPECT_EQ(boxes.texts.first(), "Sarnel could not import the following asset:\n" + bad + noAudio);
    EXPECT_TRUE(modulesOn(group(0)).isEmpty());

    const QString worse = text("more.txt");
    std::unique_ptr<QMimeData> two(urls({ bad, worse }));
    drop(two.get(), laneAt(group(0), 200));
    QApplication::processEvents();
    ASSERT_EQ(boxes.titles.size(), 2);
    EXPECT_EQ(boxes.titles.last(), "Error Importing Assets");
    EXPECT_EQ(boxes.texts.last(), "Sarnel could not import the following assets:\n" + bad + noAudio + "\n" + worse + noAudio);
    EXPECT_TRUE(modulesOn(group(0)).isEmpty());
}

// Each file the import cannot take well, dropped onto a track: refused with its reason and nothing placed, or
// (cut short) placed and named.
TEST_F(LaneDropsTest, AFileTheImportCannotTakeWellIsNamedWithItsReason)
{
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    AnsweringInterceptor boxes(QMessageBox::Ok);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const bad_import_files::BadFile& bad : bad_import_files::badFiles()) {
        SCOPED_TRACE(bad.what);
        const QString path = QDir(folder.path()).filePath(bad.name);
        ASSERT_TRUE(bad.make(path));
        boxes.texts.clear();
        const int placed = int(modulesOn(group(0)).size());
        std::unique_ptr<QMimeData> one(urls({ path }));
        ASSERT_EQ(drop(one.get(), laneAt(group(0), 200 + 300 * placed)), Qt::CopyAction);
        QApplication::processEvents();
        if (bad.imported) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return int(modulesOn(group(0)).size()) == placed + 1; }, 5000));
            ASSERT_EQ(boxes.texts.size(), 1);
            EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("%1 (%2)").arg(path, bad.said))) << boxes.texts.first().toStdString();
        } else {
            ASSERT_EQ(boxes.texts.size(), 1);
            EXPECT_EQ(boxes.texts.first(), QStringLiteral("Sarnel could not import the following asset:\n%1 (%2)").arg(path, bad.said));
            EXPECT_EQ(int(modulesOn(group(0)).size()), placed);
        }
    }
}

TEST_F(LaneDropsTest, ADroppedEventIsOneEventSoundAndALoopIsRefused)
{
    Event* other = newEvent(QStringLiteral("Other"));
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    const int steps = undoStack()->count();
    std::unique_ptr<QMimeData> data(new ManagedObjectDragDropMimeData(QStringLiteral("x"), { other }));
    ASSERT_EQ(drop(data.get(), laneAt(group(0), 100)), Qt::LinkAction);
    ASSERT_EQ(modulesOn(group(0)).size(), 1);
    auto* sound = qobject_cast<EventSound*>(modulesOn(group(0)).first());
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->nestedEvent(), other);
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Add Event Sound");

    // The event itself would play itself.
    AnsweringInterceptor boxes(QMessageBox::Ok);
    std::unique_ptr<QMimeData> self(new ManagedObjectDragDropMimeData(QStringLiteral("x"), { event }));
    drop(self.get(), laneAt(group(1), 100));
    EXPECT_EQ(boxes.texts, QStringList({ "You cannot add this event reference as it would create a reference loop." }));
    EXPECT_TRUE(modulesOn(group(1)).isEmpty());
    EXPECT_EQ(undoStack()->count(), steps + 1);
}

TEST_F(LaneDropsTest, AudioTableKeysBecomeProgrammerSounds)
{
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    std::unique_ptr<QMimeData> one(new AudioTableMimeData({ "dialog_01" }));
    drop(one.get(), laneAt(group(0), 100));
    ASSERT_EQ(modulesOn(group(0)).size(), 1);
    EXPECT_EQ(modulesOn(group(0)).first()->name(), "dialog_01");
    EXPECT_EQ(undoStack()->undoText(), "Add Sound");
    // Off the timeline's file rule, a keyed instrument is one major step long: 50 px, rounded up.
    EXPECT_DOUBLE_EQ(modulesOn(group(0)).first()->length(), 0.5);

    std::unique_ptr<QMimeData> two(new AudioTableMimeData({ "a", "b" }));
    drop(two.get(), laneAt(group(1), 100));
    ASSERT_EQ(modulesOn(group(1)).size(), 1);
    auto* multi = qobject_cast<MultiSound*>(modulesOn(group(1)).first());
    ASSERT_NE(multi, nullptr);
    QStringList names;
    for (ManagedObject* entry : multi->relationshipDestinations("sounds"))
        names << qobject_cast<Module*>(entry)->name();
    EXPECT_EQ(names, QStringList({ "a", "b" }));
    EXPECT_EQ(undoStack()->undoText(), "Add Multi Sound");
}

} // namespace
