// The "Playlist" panel: rows that follow the playlist, selection by mouse, reordering and adding
// by drops, the reference-loop refusal, play percentages and the menus.
#include "InstrumentDeckTestSupport.h"
#include "../app/BadImportFiles.h"
#include "text_contrast.h"

#include "AudioBin/AudioTableMimeData.h"
#include "Controls/PropertyAccessorPopupLineEdit.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Deck/MultiSoundDeckPanel.h"
#include "Deck/SoundWaveformPanels.h"
#include "Model/PlayPercentage.h"
#include "Scripting/WebAssetChannel.h"
#include "TallixDownloader.h"
#include "WorkspaceWindowEventMap.h"

#include <QGraphicsSceneDragDropEvent>
#include <QMessageBox>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zevo_test_paths {
// Shows a playlist panel beside its sound panel and works it with simulated clicks, menus and
// drops, then holds the rows, the model and the undo stack against one another. showPlaylist() or
// an equal set-up must come first, because the row helpers read the panel it stores. Rows are
// fetched again after an edit, since they follow the model, and a drop is aimed with dropPoint(),
// which turns a wanted index into a point on the list. Message boxes are answered by a
// ModalWatcher while the drop that raised them is still under way.
extern const char SCREENSHOT_FOLDER[];
}

namespace {

// Marks a drag that began in the list itself. The format carries no bytes; the dragged sounds
// travel as objects in the mime data.
const QString kPlaylistFormat = QStringLiteral("application/x-sarnel-playlist-internal-dragndrop");

// The two panel pointers are overwritten by each showPlaylist() without deleting what they held,
// so a test that shows several playlists removes the old pair itself.
class MultiSoundDeckPanelTest : public InstrumentDeckTest
{
protected:
    // The playlist with its sound panel beside it, as the deck unit places them.
    MultiSoundDeckPanel* showPlaylist(QObject* object)
    {
        // The sound panel is made first because the playlist panel is handed it on construction.
        waveform = new MultiSoundWaveformDeckPanel;
        panel = new MultiSoundDeckPanel(object, waveform);
        show(panel, QSizeF(300, 235));
        show(waveform, QSizeF(700, 178));
        // The playlist is 300 wide, so at 320 the sound panel lies clear of it and a click on a
        // row cannot hit the wrong panel.
        waveform->setPos(320, 0);
        QCoreApplication::processEvents();
        return panel;
    }

    QList<ListViewSoundItem*> rows() const
    {
        // Rows are placed when the layout runs.
        QCoreApplication::processEvents();
        return panel->listView()->soundItems();
    }
    QStringList letters() const
    {
        QStringList result;
        for (ListViewSoundItem* row : rows())
            result << row->indexLabel()->text();
        return result;
    }
    QPointF rowCentre(int index) const { return centreOf(rows().at(index)->nameLabel()); }
    // A point of the list whose drop index is `index`: just above the row's centre, or below
    // the last row.
    QPointF dropPoint(int index) const
    {
        // Two pixels below a row's top counts as before that row, and two above the last row's
        // bottom as the end. With five rows, index 5 gives the end. The list must hold at least
        // one row, because last() is called for an index past the end.
        const QList<ListViewSoundItem*> all = rows();
        if (index < all.size())
            return all.at(index)->mapToScene(QPointF(40, 2));
        return all.last()->mapToScene(QPointF(40, all.last()->size().height() - 2));
    }
    QStringList percentageTexts() const
    {
        QStringList result;
        for (ListViewSoundItem* row : rows()) {
            PlayPercentageLabelGraphicsItem* label = row->percentageLabel();
            // A hidden label is written as "-", so a test can tell a column that is not shown from
            // a label with an empty text.
            result << (label->isVisible() ? label->displayedText() : QStringLiteral("-"));
        }
        return result;
    }
    // Names the step pushed last, even if it has been undone since, because count() does not
    // shrink on undo.
    QString lastUndoText() const { return undoStack()->text(undoStack()->count() - 1); }

    MultiSoundWaveformDeckPanel* waveform = nullptr;
    MultiSoundDeckPanel* panel = nullptr;
};

TEST_F(MultiSoundDeckPanelTest, RowsFollowThePlaylistAsLetters)
{
    MultiSound* multi = playlist({"A", "B", "C"});
    showPlaylist(multi);
    EXPECT_EQ(panel->title(), QStringLiteral("Playlist"));
    EXPECT_EQ(panel->targetObject(), multi);
    EXPECT_EQ(letters(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(rows().at(1)->nameLabel()->text(), multi->sounds().at(1)->displayName());
    EXPECT_NE(panel->randomizeButton(), nullptr);
    EXPECT_NE(panel->loopButton(), nullptr) << "a playlist on the timeline loops";

    SingleSound* fourth = entry<SingleSound>("SingleSound", QStringLiteral("D"));
    {
        UndoMacroScope edit(QStringLiteral("Insert"));
        multi->insertSound(0, fourth);
    }

    // The letters number the places and not the sounds: "D" goes in at the front, so its row reads
    // A and the sound named "A" moves to the row marked B.
    EXPECT_EQ(letters(), QStringList({"A", "B", "C", "D"}));
    EXPECT_EQ(rows().first()->sound(), fourth);
    undoStack()->undo();
    EXPECT_EQ(rows().size(), 3);
    EXPECT_EQ(rows().first()->sound()->name(), QStringLiteral("A"));

    // "Clear" deletes every entry as one step.
    popupMenu([&] { rightClick(panel->listView()->mapToScene(QPointF(150, 150))); }, QStringLiteral("Clear Playlist"));
    EXPECT_TRUE(multi->sounds().isEmpty());
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(lastUndoText(), QStringLiteral("Clear Playlist"));
    // A single undo has to bring all three back, which shows that the deletions were one step.
    undoStack()->undo();
    EXPECT_EQ(letters(), QStringList({"A", "B", "C"}));
}

TEST_F(MultiSoundDeckPanelTest, ClicksSelectWithShiftRangesAndCtrlToggles)
{
    MultiSound* multi = playlist({"A", "B", "C", "D"});
    showPlaylist(multi);
    const QList<Sound*> sounds = multi->sounds();
    ManagedObjectSelectionModel* selection = panel->selectionModel();

    // A plain click makes row 1 both the selection and the anchor from which the Shift ranges
    // below are counted.
    click(rowCentre(1));
    EXPECT_EQ(selection->effectiveCurrent(), sounds.at(1));
    EXPECT_EQ(waveform->sound(), sounds.at(1)) << "the current row shows in the sound panel";
    click(rowCentre(3), Qt::ShiftModifier);
    EXPECT_EQ(selection->selection(), QList<ManagedObject*>({sounds.at(1), sounds.at(2), sounds.at(3)}));
    EXPECT_EQ(selection->current(), sounds.at(3));
    // The range now runs from the anchor at row 1 up to row 0, so rows 2 and 3 drop out. The
    // selection is listed in playlist order, whichever end was clicked.
    click(rowCentre(0), Qt::ShiftModifier);
    EXPECT_EQ(selection->selection(), QList<ManagedObject*>({sounds.at(0), sounds.at(1)})) << "the anchor stays";

    // Ctrl adds row 3 to rows 0 and 1 and moves the anchor there. The second Ctrl click takes the
    // row out again and leaves no row current.
    click(rowCentre(3), Qt::ControlModifier);
    EXPECT_EQ(selection->selection().size(), 3);
    EXPECT_EQ(panel->listView()->anchor(), sounds.at(3));
    click(rowCentre(3), Qt::ControlModifier);
    EXPECT_FALSE(selection->selection().contains(sounds.at(3)));
    EXPECT_EQ(selection->current(), nullptr);

    // A right click on a selected row keeps the selection; on another it selects only that row.
    click(rowCentre(0));
    click(rowCentre(1), Qt::ShiftModifier);
    popupMenu([&] { rightClick(rowCentre(1)); });
    // Still two after the right click on row 1, which belonged to the selection; the click on row
    // 2, which did not, replaces it.
    EXPECT_EQ(selection->selection().size(), 2);
    popupMenu([&] { rightClick(rowCentre(2)); });
    EXPECT_EQ(selection->selection(), QList<ManagedObject*>({sounds.at(2)}));

    // Copy and Delete of the window act on the selected rows.
    EXPECT_EQ(WorkspaceWindowEventMap::instance()->mappingCount(view.get()), 2);

    // A click on the empty area clears the selection and the sound panel.
    click(panel->listView()->mapToScene(QPointF(150, 150)));
    EXPECT_TRUE(selection->selection().isEmpty());
    EXPECT_EQ(waveform->sound(), nullptr);
}

using ZevoTest::contrast;

// Every row's name reads against the row's fill, measured from the painted pixels: the current
// row, another selected one and an unselected one. The current row is filled with the palette's
// highlight and named in its highlighted text.
TEST_F(MultiSoundDeckPanelTest, EveryRowsNameReadsAgainstItsFillSelectedOrNot)
{
    MultiSound* multi = playlist({"Wind Gust", "Fountain", "Bird"});
    showPlaylist(multi);
    // The two clicks give one row of each state, in the order of the names in states: row 0
    // selected, row 1 current, row 2 unselected.
    click(rowCentre(0));
    click(rowCentre(1), Qt::ShiftModifier);
    ASSERT_EQ(panel->selectionModel()->effectiveCurrent(), multi->sounds().at(1));
    QCoreApplication::processEvents();
    const QImage shown = view->viewport()->grab().toImage();
    const QString path = QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER))
                             .filePath(QStringLiteral("multi_instrument_playlist_selected_row.png"));
    // save() answers false when the picture cannot be written, so a missing folder fails here
    // while the measuring below still runs.
    EXPECT_TRUE(view->viewport()->grab(view->mapFromScene(panel->sceneBoundingRect()).boundingRect()).save(path));

    const char* states[] = { "selected", "current", "unselected" };
    for (int i = 0; i < 3; ++i) {
        ListViewSoundItem* row = rows().at(i);
        const QRect name = view->mapFromScene(row->nameLabel()->sceneBoundingRect()).boundingRect();
        const QRect whole = view->mapFromScene(row->sceneBoundingRect()).boundingRect();
        // The fill: the row's own colour at its right end, where nothing is written.
        const QRgb fill = shown.pixel(whole.right() - 4, whole.center().y());
        // Starts at 1, the ratio of a colour with itself. The best pixel counts and not the
        // average, because the smoothed edges of letters blend into the fill and only the core of
        // a stroke has the full text colour.
        double best = 1.0;
        for (int y = name.top(); y <= name.bottom(); ++y) {
            for (int x = name.left(); x <= name.right(); ++x) {
                // A label's rectangle may reach past the viewport, and pixel() must not be asked
                // for a point outside the image.
                if (shown.rect().contains(x, y))
                    best = std::max(best, contrast(shown.pixel(x, y), fill));
            }
        }
        EXPECT_GE(best, 4.5) << states[i] << " row: name at " << best << ":1 on " << QColor(fill).name().toStdString();
        std::printf("%s row: fill %s, name at %.2f:1\n", states[i], qPrintable(QColor(fill).name()), best);
        if (i == 1) {
            EXPECT_EQ(QColor(fill), QApplication::palette().color(QPalette::Highlight)) << "the current row";
            EXPECT_EQ(row->nameLabel()->color(), QApplication::palette().color(QPalette::HighlightedText));
        }
    }
}

TEST_F(MultiSoundDeckPanelTest, AShiftRangeFromASoundThatIsGoneStartsAtTheFirstRow)
{
    MultiSound* multi = playlist({"A", "B", "C", "D"});
    showPlaylist(multi);
    // The list is copied before the deletion, so indexes 0 and 1 go on meaning "A" and "B", and
    // index 2 is not used once its sound is gone.
    const QList<Sound*> sounds = multi->sounds();
    click(rowCentre(2));
    ASSERT_EQ(panel->listView()->anchor(), sounds.at(2));
    {
        UndoMacroScope edit(QStringLiteral("Delete"));
        sounds.at(2)->deleteObject();
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(rows().size(), 3);
    // The rows are now A, B and D. The anchor was C, so the range falls back to row 0 and takes in
    // A and B.
    click(rowCentre(1), Qt::ShiftModifier);
    EXPECT_EQ(panel->selectionModel()->selection(), QList<ManagedObject*>({sounds.at(0), sounds.at(1)}));
}

TEST_F(MultiSoundDeckPanelTest, DraggedRowsReorderThePlaylist)
{
    // The drop index counts places while the dragged row is still in the list. A at 0 dropped at 4
    // therefore ends at 3, just before E. For C at 2 both 2 and 3 mean its own place, and 5 is the
    // end of the five rows.
    const struct
    {
        const char* name;
        int row;
        int dropIndex;
        QStringList expected;
    } cases[] = {
        {"A before E", 0, 4, {"B", "C", "D", "A", "E"}},
        {"D to the top", 3, 0, {"D", "A", "B", "C", "E"}},
        {"C onto its own place", 2, 2, {"A", "B", "C", "D", "E"}},
        {"C just after itself", 2, 3, {"A", "B", "C", "D", "E"}},
        {"B to the end", 1, 5, {"A", "C", "D", "E", "B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MultiSound* multi = playlist({"A", "B", "C", "D", "E"});
        showPlaylist(multi);
        ListViewSoundItem* row = rows().at(c.row);
        QMimeData* data = panel->listView()->mimeDataForItem(row);
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(data->hasFormat(kPlaylistFormat));
        EXPECT_TRUE(data->data(kPlaylistFormat).isEmpty());
        auto* objects = qobject_cast<ManagedObjectDragDropMimeData*>(data);
        ASSERT_NE(objects, nullptr);
        EXPECT_EQ(objects->objects(), QList<ManagedObject*>({row->sound()}));
        // A drag within the list answers with a move, where drops from outside answer with a copy.
        EXPECT_EQ(drop(data, dropPoint(c.dropIndex)), Qt::MoveAction);
        EXPECT_EQ(names(multi), c.expected);
        // The order is read from the rows as well as from the model, so a list that failed to
        // follow the move is noticed.
        QStringList shown;
        for (ListViewSoundItem* each : rows())
            shown << each->sound()->name();
        EXPECT_EQ(shown, c.expected);
        EXPECT_EQ(letters(), QStringList({"A", "B", "C", "D", "E"}));
        EXPECT_EQ(lastUndoText(), QStringLiteral("Reorder Sound"));
        // No QDrag has taken the mime data over, so the test frees it.
        delete data;
        // The next round puts a new pair into the same scene, so the old one is removed and does
        // not stay among its items.
        delete panel;
        delete waveform;
    }
}

TEST_F(MultiSoundDeckPanelTest, ADragThatWouldMakeAReferenceLoopIsRefusedWhole)
{
    MultiSound* multi = playlist({"A"});
    showPlaylist(multi);
    Event* plain = project->addEvent(QString(), QStringLiteral("Plain"));
    Event* looping = project->addEvent(QString(), QStringLiteral("Looping"));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(looping, nullptr);
    {
        // "Looping" plays a multi sound whose entry plays the playlist's own event.
        UndoMacroScope edit(QStringLiteral("Set Up"));
        // The event is set up before its group tracks and timeline are used below, where first()
        // needs a track to be there.
        looping->objectCreated();
        looping->setUpNewEvent(project->workspace, false);
        ManagedObjectPtr inner = createNewObject(looping, QStringLiteral("MultiSound"));
        // The local pointer ends with this block, so the object is also kept in the project's
        // list.
        project->held.append(inner);
        auto* innerMulti = qobject_cast<MultiSound*>(inner.data());
        innerMulti->addRelationshipDestination("audioTrack", looping->groupTracks().first());
        innerMulti->addRelationshipDestination("parameter", looping->timeline());
        ManagedObjectPtr back = createNewObject(looping, QStringLiteral("EventSound"));
        project->held.append(back);
        // This is the link that could close a loop: owner would play "Looping", whose multi sound
        // plays owner again.
        qobject_cast<EventSound*>(back.data())->setEvent(owner);
        innerMulti->addSound(qobject_cast<Sound*>(back.data()));
    }
    const int steps = undoStack()->count();
    QStringList messages;
    // A modal box would hold up the drop, so the watcher notes its text and clicks OK while drop()
    // is still running.
    ModalWatcher watcher([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            messages << box->text();
        clickMessageBoxButton(modal, QStringLiteral("OK"));
    });

    // The harmless event comes first, so it is already in the playlist when the second one is
    // refused and has to be taken out again.
    QMimeData* both = objectsDrag({plain, looping}, QStringLiteral("application/x-sarnel-events"));
    // The answer says that the drag was taken, not that anything was added: the loop is found
    // while the events are being added.
    EXPECT_EQ(drop(both, dropPoint(1)), Qt::CopyAction);
    EXPECT_EQ(messages, QStringList({"You cannot add this event reference as it would create a reference loop."}));
    EXPECT_EQ(names(multi), QStringList({"A"})) << "the event already added goes too";
    EXPECT_EQ(multi->sounds().size(), 1);
    EXPECT_EQ(rows().size(), 1);
    // The refused drop must leave no step behind, not even an empty one that the user could undo.
    EXPECT_EQ(undoStack()->count(), steps);
    delete both;

    // The shortest loop of all: the playlist's event dropped into its own playlist.
    QMimeData* itself = objectsDrag({owner}, QStringLiteral("application/x-sarnel-events"));
    drop(itself, dropPoint(1));
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(multi->sounds().size(), 1);
    delete itself;

    // Two plain events are added as one step, pluralized, at the drop position.
    Event* other = project->addEvent(QString(), QStringLiteral("Other"));
    QMimeData* two = objectsDrag({plain, other}, QStringLiteral("application/x-sarnel-events"));
    drop(two, dropPoint(0));
    // No new message: "Plain" is accepted now, so it was "Looping" alone that had the first drop
    // refused.
    EXPECT_EQ(messages.size(), 2);
    ASSERT_EQ(multi->sounds().size(), 3);
    EXPECT_EQ(qobject_cast<EventSound*>(multi->sounds().at(0))->nestedEvent(), plain);
    EXPECT_EQ(qobject_cast<EventSound*>(multi->sounds().at(1))->nestedEvent(), other);
    EXPECT_EQ(lastUndoText(), QStringLiteral("Add Event Sounds"));
    delete two;
}

TEST_F(MultiSoundDeckPanelTest, FilesAndAssetsDroppedBecomeSingleSounds)
{
    MultiSound* multi = playlist({"A", "B"});
    showPlaylist(multi);

    // A drag with a file that is not audio is refused before anything happens.
    QFile text(outside.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not audio");
    text.close();
    // One good file and one bad one: the bad file has the whole drag refused, so the good one is
    // not imported either.
    QMimeData* mixed = urlsDrag({wav(QStringLiteral("one.wav")), text.fileName()});
    EXPECT_EQ(drop(mixed, dropPoint(1)), Qt::IgnoreAction);
    delete mixed;
    QMimeData* plain = new QMimeData;
    plain->setText(QStringLiteral("words"));
    EXPECT_EQ(drop(plain, dropPoint(1)), Qt::IgnoreAction);
    delete plain;
    EXPECT_EQ(multi->sounds().size(), 2);

    // Files from the file system are imported once the drop has returned.
    QMimeData* files = urlsDrag({wav(QStringLiteral("two.wav")), wav(QStringLiteral("three.wav"))});
    EXPECT_EQ(drop(files, dropPoint(1)), Qt::CopyAction);
    EXPECT_EQ(multi->sounds().size(), 2) << "nothing happens inside the drop";
    // The import waits in the event loop, so it has to run before the sounds can be counted.
    QCoreApplication::processEvents();
    // Two new sounds at index 1 give A, two, three, B, so the files keep the order of the drag.
    ASSERT_EQ(multi->sounds().size(), 4);
    auto* second = qobject_cast<SingleSound*>(multi->sounds().at(1));
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second->audioFile(), nullptr);
    EXPECT_TRUE(second->audioFile()->assetPath().endsWith(QStringLiteral("two.wav")));
    EXPECT_EQ(lastUndoText(), QStringLiteral("Add Sounds"));
    delete files;

    // Audio files of the project dragged from the asset browser.
    AudioFile* asset = importedFile(QStringLiteral("four.wav"));
    ASSERT_NE(asset, nullptr);
    QMimeData* assets = objectsDrag({asset}, QStringLiteral("application/x-sarnel-assets"));
    // Files that the project already has need no import, so the sound is there as soon as drop()
    // returns.
    EXPECT_EQ(drop(assets, dropPoint(0)), Qt::CopyAction);
    ASSERT_EQ(multi->sounds().size(), 5);
    EXPECT_EQ(qobject_cast<SingleSound*>(multi->sounds().first())->audioFile(), asset);
    EXPECT_EQ(lastUndoText(), QStringLiteral("Add Sound"));
    delete assets;

    // Audio-table keys become programmer sounds named by their keys.
    auto* keys = new AudioTableMimeData({QStringLiteral("line_01"), QStringLiteral("line_02")});
    // Five sounds are in the list, so 5 is the place below the last row and the keys land at 5 and
    // 6.
    EXPECT_EQ(drop(keys, dropPoint(5)), Qt::CopyAction);
    ASSERT_EQ(multi->sounds().size(), 7);
    EXPECT_TRUE(qobject_cast<ProgrammerSound*>(multi->sounds().at(5)));
    EXPECT_EQ(multi->sounds().at(6)->name(), QStringLiteral("line_02"));
    EXPECT_EQ(lastUndoText(), QStringLiteral("Add Programmer Sounds"));
    delete keys;
}

// A file dropped onto the deck that is no audio is refused as the drag comes in; one the import refuses for a reason
// of its own (it cannot be read, it has more channels than a sound) is taken and named with that reason, and one cut
// short becomes a sound, named so.
TEST_F(MultiSoundDeckPanelTest, ADroppedFileTheImportCannotTakeWellIsNamedWithItsReason)
{
    MultiSound* multi = playlist({"A"});
    showPlaylist(multi);
    QStringList messages;
    ModalWatcher watcher([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            messages << box->text();
        clickMessageBoxButton(modal, QStringLiteral("OK"));
    });
    for (const bad_import_files::BadFile& bad : bad_import_files::badFiles()) {
        SCOPED_TRACE(bad.what);
        const QString path = outside.filePath(bad.name);
        ASSERT_TRUE(bad.make(path));
        messages.clear();
        // The playlist keeps the sounds of earlier rounds, so the count is compared with the one
        // at the start of the round.
        const int sounds = int(multi->sounds().size());
        // Whether the drag itself is refused is told from how the expected reason begins, so
        // rewording these two sentences in the shared table changes which branch a file takes.
        const bool noAudio = bad.said.startsWith(QStringLiteral("it is no audio"))
            || bad.said.startsWith(QStringLiteral("it does not read as audio"));
        QMimeData* files = urlsDrag({ path });
        EXPECT_EQ(drop(files, dropPoint(0)), noAudio ? Qt::IgnoreAction : Qt::CopyAction);
        delete files;
        QCoreApplication::processEvents();
        EXPECT_EQ(int(multi->sounds().size()), sounds + (bad.imported ? 1 : 0));
        if (noAudio) {
            // Refused as it comes in, such a file reaches no import, so no message box may appear.
            EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        ASSERT_EQ(messages.size(), 1);
        // The message must name the file by its full path with the reason in brackets behind it,
        // so the user can tell which file is meant.
        EXPECT_TRUE(messages.first().contains(QStringLiteral("%1 (%2)").arg(path, bad.said))) << messages.first().toStdString();
    }
}

TEST_F(MultiSoundDeckPanelTest, AWebAssetDroppedBecomesASoundOnItsPlaceholderFile)
{
    MultiSound* multi = playlist({"A", "B"});
    showPlaylist(multi);
    // No network: the drop makes the placeholder and the sound; the download itself is refused.
    TallixDownloader downloader(QUrl(QStringLiteral("https://127.0.0.1:9/token")), QByteArray("secret"), 2, 44100,
        QStringLiteral("Rain"), nullptr, nullptr);
    // The mime data holds a pointer to the local downloader, so it is deleted before the end of
    // the test, while the downloader still exists.
    auto* web = new TallixMimeData(&downloader);
    const int steps = undoStack()->count();
    EXPECT_EQ(drop(web, dropPoint(1)), Qt::CopyAction);
    ASSERT_EQ(names(multi).size(), 3);
    auto* added = qobject_cast<SingleSound*>(multi->sounds().at(1));
    ASSERT_NE(added, nullptr) << "inserted at the drop position";
    AudioFile* file = added->audioFile();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->assetPath(), QStringLiteral("Rain.wav"));
    EXPECT_EQ(TallixDownloader::forFile(file), &downloader) << "the file counts as downloading";
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(lastUndoText(), QStringLiteral("Add Sound"));

    // The same name again: the user is told why, and nothing is added.
    TallixDownloader again(QUrl(QStringLiteral("https://127.0.0.1:9/token")), QByteArray("secret"), 2, 44100,
        QStringLiteral("Rain"), nullptr, nullptr);
    // The second downloader has the same title, so it asks for the same "Rain.wav" and runs into
    // the file the first drop made.
    auto* repeated = new TallixMimeData(&again);
    QString told;
    ModalWatcher watcher([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            told = box->text();
            box->accept();
        }
    });
    // What drop() answers is not checked here; the message and the unchanged counts show the
    // refusal.
    drop(repeated, dropPoint(0));
    EXPECT_TRUE(told.contains(QStringLiteral("\"Rain.wav\" already exists"))) << told.toStdString();
    EXPECT_EQ(names(multi).size(), 3);
    EXPECT_EQ(undoStack()->count(), steps + 1) << "no step for the refused drop";

    // A web drag without its download adds nothing either.
    auto* empty = new TallixMimeData(nullptr);
    drop(empty, dropPoint(0));
    EXPECT_EQ(names(multi).size(), 3);
    delete empty;
    delete repeated;
    delete web;

    // One undo is enough to get back to A and B because the repeated drop and the empty one left
    // no steps of their own.
    undoStack()->undo();
    EXPECT_EQ(names(multi), (QStringList{ "A", "B" }));
}

TEST_F(MultiSoundDeckPanelTest, PlayPercentagesShowTheirValueAndTheRestItsShare)
{
    MultiSound* multi = playlist({"A", "B", "C", "D"});
    showPlaylist(multi);
    EXPECT_EQ(percentageTexts(), QStringList({"-", "-", "-", "-"})) << "no column while none has one";

    click(rowCentre(0));
    const QStringList menu = popupMenu([&] { rightClick(rowCentre(0)); }, QStringLiteral("Set Play Percentage"));
    EXPECT_TRUE(menu.contains(QStringLiteral("Set Play Percentage")));
    EXPECT_FALSE(menu.contains(QStringLiteral("Remove Play Percentage")));
    ASSERT_NE(multi->sounds().at(0)->playPercentage(), nullptr);
    // The first percentage is the share the row had already, 100 / 4 = 25, so setting one does not
    // change how often the sound plays.
    EXPECT_FLOAT_EQ(multi->sounds().at(0)->playPercentage()->percentage(), 25.0f);
    EXPECT_EQ(lastUndoText(), QStringLiteral("Set Play Percentage"));
    // An assigned value stands bare and a share in brackets. The three other rows divide what is
    // left: (100 - 25) / 3 = 25.
    EXPECT_EQ(percentageTexts(), QStringList({"25", "(25%)", "(25%)", "(25%)"}));
    // The selected row writes its value in the highlighted text; unselected, an assigned value
    // is black and a share grey.
    EXPECT_EQ(rows().at(0)->percentageLabel()->color(), QApplication::palette().color(QPalette::HighlightedText));
    EXPECT_EQ(rows().at(1)->percentageLabel()->color(), QColor(77, 77, 77, 255));
    click(panel->listView()->mapToScene(QPointF(150, 150)));
    QCoreApplication::processEvents();
    // The grab has the rows painted once in their unselected state before the colour is read.
    view->viewport()->grab();
    EXPECT_EQ(rows().at(0)->percentageLabel()->color(), QColor(Qt::black));
    click(rowCentre(0));

    {
        UndoMacroScope edit(QStringLiteral("Change Percentage"));
        multi->sounds().at(0)->playPercentage()->setPercentage(40.0f);
    }
    // A new value moves the shares of the others: (100 - 40) / 3 = 20.
    EXPECT_EQ(percentageTexts(), QStringList({"40", "(20%)", "(20%)", "(20%)"}));

    const QStringList again = popupMenu([&] { rightClick(rowCentre(0)); }, QStringLiteral("Remove Play Percentage"));
    // The menu offers either setting or removing, depending on whether the row has a percentage.
    EXPECT_FALSE(again.contains(QStringLiteral("Set Play Percentage")));
    EXPECT_EQ(multi->sounds().at(0)->playPercentage(), nullptr);
    EXPECT_EQ(percentageTexts(), QStringList({"-", "-", "-", "-"}));
    // Undoing the removal brings back the edited 40 and not the 25 the percentage began with.
    undoStack()->undo();
    EXPECT_EQ(percentageTexts(), QStringList({"40", "(20%)", "(20%)", "(20%)"}));
}

TEST_F(MultiSoundDeckPanelTest, SettingPercentagesOnEveryRowGivesEachItsShare)
{
    MultiSound* multi = playlist({"A", "B", "C", "D"});
    showPlaylist(multi);
    click(rowCentre(0));
    click(rowCentre(3), Qt::ShiftModifier);
    // Row 2 belongs to the selection, so the right click keeps it and the entry acts on all four
    // rows.
    popupMenu([&] { rightClick(rowCentre(2)); }, QStringLiteral("Set Play Percentage"));
    float total = 0;
    for (Sound* sound : multi->sounds()) {
        ASSERT_NE(sound->playPercentage(), nullptr);
        EXPECT_FLOAT_EQ(sound->playPercentage()->percentage(), 25.0f);
        total += sound->playPercentage()->percentage();
    }
    EXPECT_FLOAT_EQ(total, 100.0f);
    // No row is left to share a rest, so none of the texts has brackets.
    EXPECT_EQ(percentageTexts(), QStringList({"25", "25", "25", "25"}));
}

TEST_F(MultiSoundDeckPanelTest, MenusOfARowAndOfTheEmptyArea)
{
    MultiSound* multi = playlist({"A"});
    showPlaylist(multi);
    const QStringList row = popupMenu([&] { rightClick(rowCentre(0)); });
    for (const char* text : {"Rename", "Set Play Percentage"})
        EXPECT_TRUE(row.contains(QString::fromLatin1(text))) << text;
    EXPECT_GE(row.size(), 8) << row.join(QLatin1Char('|')).toStdString();

    const QStringList empty = popupMenu([&] { rightClick(panel->listView()->mapToScene(QPointF(150, 150))); });
    EXPECT_EQ(empty.mid(0, 4),
        QStringList({"Add Single Sound", "Add Event Sound", "Add Programmer Sound", "Clear Playlist"}));
    EXPECT_EQ(empty.size(), 5) << "and Paste";

    // An entry added from the menu goes to the end of the playlist, which is why last() finds it;
    // a drop chooses its own place.
    popupMenu([&] { rightClick(panel->listView()->mapToScene(QPointF(150, 150))); }, QStringLiteral("Add Programmer Sound"));
    ASSERT_EQ(multi->sounds().size(), 2);
    EXPECT_TRUE(qobject_cast<ProgrammerSound*>(multi->sounds().last()));
    EXPECT_EQ(lastUndoText(), QStringLiteral("Add Programmer Sound"));

    popupMenu([&] { rightClick(panel->listView()->mapToScene(QPointF(150, 150))); }, QStringLiteral("Add Event Sound"));
    ASSERT_EQ(multi->sounds().size(), 3);
    auto* nested = qobject_cast<EventSound*>(multi->sounds().last());
    ASSERT_NE(nested, nullptr);
    ASSERT_NE(nested->nestedEvent(), nullptr);
    EXPECT_EQ(nested->nestedEvent()->folder(), owner) << "a new event inside the playlist's event";
}

TEST_F(MultiSoundDeckPanelTest, ADoubleClickOpensTheSoundAndRenameOpensTheEditor)
{
    MultiSound* multi = playlist({"A"});
    showPlaylist(multi);
    const auto popup = [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<PropertyAccessorPopupLineEdit*>(widget); found && found->isVisible())
                return found;
        }
        // The cast gives this return the same type as the one in the loop, which the lambda needs
        // to work out its return type.
        return static_cast<PropertyAccessorPopupLineEdit*>(nullptr);
    };
    doubleClick(rowCentre(0));
    QCoreApplication::processEvents();
    // The event loop has run by now, so an editor opened late by the double click would be seen as
    // well.
    EXPECT_EQ(popup(), nullptr) << "a double click does not rename";

    popupMenu([&] { rightClick(rowCentre(0)); }, QStringLiteral("Rename"));
    PropertyAccessorPopupLineEdit* editor = popup();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Crunch"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(multi->sounds().first()->name(), QStringLiteral("Crunch"));
    EXPECT_EQ(rows().first()->nameLabel()->text(), multi->sounds().first()->displayName());
}

TEST_F(MultiSoundDeckPanelTest, AScattererPlaylistHasNoLoopButtonAndNoTarget)
{
    auto* scatterer = instrument<SoundScatterer>("SoundScatterer");
    ASSERT_NE(scatterer, nullptr);
    ASSERT_NE(scatterer->sound(), nullptr);
    // Set up by hand and not by showPlaylist(), because the scatterer needs its own panel class;
    // panel then points to it like to any other.
    waveform = new MultiSoundWaveformDeckPanel;
    auto* playlistPanel = new SoundScattererMultiSoundDeckPanel(scatterer, waveform);
    panel = playlistPanel;
    show(panel, QSizeF(300, 178));
    EXPECT_EQ(panel->multiSound(), scatterer->sound());
    EXPECT_EQ(panel->targetObject(), nullptr);
    EXPECT_EQ(panel->loopButton(), nullptr);
    EXPECT_NE(panel->randomizeButton(), nullptr);
    delete waveform;

    // An object that is neither shows an empty list.
    MultiSoundWaveformDeckPanel other;
    // Declared after the sound panel it is given, so it is destroyed before it.
    MultiSoundDeckPanel none(newSound(), &other);
    EXPECT_EQ(none.multiSound(), nullptr);
    EXPECT_TRUE(none.listView()->items().isEmpty());
}

TEST_F(MultiSoundDeckPanelTest, ANestedPlaylistEntryLeavesTheSoundPanelEmptyAndNoDropTarget)
{
    MultiSound* multi = playlist({"A"});
    auto* inner = entry<MultiSound>("MultiSound", QStringLiteral("Inner"));
    {
        UndoMacroScope edit(QStringLiteral("Nest"));
        multi->addSound(inner);
    }
    showPlaylist(multi);
    click(rowCentre(1));
    // The sound panel takes the nested playlist as its sound, yet it has no single audio file to
    // show or replace, so the waveform stays up without drops or hint and the loop frame hides.
    EXPECT_EQ(waveform->sound(), inner);
    EXPECT_TRUE(waveform->singleSoundWaveform()->isVisible());
    EXPECT_FALSE(waveform->singleSoundWaveform()->acceptDrops());
    EXPECT_TRUE(waveform->singleSoundWaveform()->auditionWidget()->placeholderText().isEmpty());
    EXPECT_FALSE(waveform->loopFrame()->isVisible());

    click(rowCentre(0));
    // Going back to the single sound must restore what the nested entry switched off, so the same
    // panel is checked in both directions.
    EXPECT_TRUE(waveform->singleSoundWaveform()->acceptDrops());
    EXPECT_EQ(waveform->singleSoundWaveform()->auditionWidget()->placeholderText(), QStringLiteral("Drop audio file here"));
    EXPECT_TRUE(waveform->loopFrame()->isVisible());
    ASSERT_NE(waveform->volumeBox()->propertyAccessor(), nullptr);
    // The volume and pitch boxes must edit the row now current and not the nested playlist
    // selected before it.
    EXPECT_EQ(waveform->volumeBox()->propertyAccessor()->object(), multi->sounds().first());
    EXPECT_EQ(waveform->pitchBox()->propertyAccessor()->object(), multi->sounds().first());
}

} // namespace
