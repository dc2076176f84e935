// The drop-down selector (its menu opened and answered through real clicks on an offscreen
// view) and the data drop zone bound to a generated project's convolution reverb: drops,
// patterns, the file dialog, the context menu and one undo step for path and data.
#include "Controls/DataDropWidget.h"
#include "Controls/DropdownGraphicsWidget.h"
#include "ControlsTestSupport.h"
#include "Model/ConvolutionReverbEffect.h"
#include "Model/NewObject.h"
#include "WarningCatcher.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QGraphicsSceneDragDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace {

// Each test starts with an empty drop-down, 90 by 20 at (100, 60), and the pixel and corner
// positions below are worked out from that. Menus are answered from timers while the click that
// opened them may still be running.
class DropdownTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        dropdown = new DropdownGraphicsWidget;
        scene->addItem(dropdown);
        dropdown->setGeometry(100, 60, 90, 20);
    }

    // Clicks the drop-down; `answer` runs with its menu once the menu is open.
    void clickAndAnswer(const std::function<void(QMenu*)>& answer)
    {
        std::function<void()> look = [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // The popup may not be up yet, so it is looked for again a millisecond later.
            if (!menu || !menu->isVisible()) {
                QTimer::singleShot(1, look);
                return;
            }
            answer(menu);
            // An answer that chose nothing leaves the menu open; closing it lets the click that
            // opened it finish.
            if (menu->isVisible())
                menu->close();
        };
        // Queued before the click, because an open menu may run its own event loop and hold up the
        // code after the click until it closes. The timer then fires inside that loop.
        QTimer::singleShot(0, look);
        const QPointF centre = dropdown->mapToScene(dropdown->rect().center());
        press(centre);
        release(centre);
    }

    // Clicks the menu entry with the text.
    static void choose(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions()) {
            // Entries are matched by their data, which holds the item's text even where the
            // visible text was altered. The first match is the one clicked.
            if (action->data().toString() == text) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        }
        // Records the failure and goes on, so the caller still gets to close the menu.
        ADD_FAILURE() << "no entry " << text.toStdString();
    }

    DropdownGraphicsWidget* dropdown = nullptr;
};

} // namespace

TEST_F(DropdownTest, AddingItemsSelectsNoneAndAnIndexOutsideTheListShowsNothing)
{
    QSignalSpy changed(dropdown, &DropdownGraphicsWidget::currentIndexChanged);
    dropdown->addItem(QStringLiteral("Low"));
    dropdown->addItem(QStringLiteral("Mid"));
    dropdown->addItem(QStringLiteral("High"));
    EXPECT_EQ(dropdown->currentIndex(), -1);
    EXPECT_EQ(dropdown->text(), QString());
    EXPECT_EQ(dropdown->preferredHeight(), 20);
    EXPECT_EQ(dropdown->labelFont().pixelSize(), 10);
    EXPECT_TRUE(dropdown->labelFont().bold());

    dropdown->setCurrentIndex(1);
    EXPECT_EQ(dropdown->text(), QStringLiteral("Mid"));
    EXPECT_EQ(dropdown->currentText(), QStringLiteral("Mid"));
    // Drops the signal from selecting "Mid", so that the one counted next comes from the index 5
    // alone.
    changed.clear();
    // Three items allow 0 to 2; any other index is turned into -1, and the signal carries that -1
    // rather than the 5.
    dropdown->setCurrentIndex(5);
    EXPECT_EQ(dropdown->currentIndex(), -1);
    EXPECT_EQ(dropdown->text(), QString());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), -1);
    dropdown->setCurrentIndex(-3);
    EXPECT_EQ(dropdown->itemText(3), QString());
    EXPECT_EQ(dropdown->indexOf(QStringLiteral("High")), 2);
    EXPECT_EQ(dropdown->indexOf(QStringLiteral("none")), -1);

    // With an item selected, clearing the list has a change to report; from -1 there would be
    // none.
    dropdown->setCurrentIndex(0);
    changed.clear();
    dropdown->clear();
    EXPECT_EQ(dropdown->count(), 0);
    EXPECT_EQ(dropdown->text(), QString());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), -1);
}

TEST_F(DropdownTest, ClickingOpensTheMenuUnderTheRightEdgeAndAChoiceSelectsIt)
{
    for (const char* item : { "Low", "Mid", "High" })
        dropdown->addItem(QString::fromLatin1(item));
    dropdown->setCurrentIndex(0);
    QSignalSpy pressed(dropdown, &DropdownGraphicsWidget::pressed);
    QSignalSpy clicked(dropdown, &DropdownGraphicsWidget::itemClicked);
    QStringList entries;
    QStringList checked;
    QPoint menuTopRight;
    // The menu can be inspected only while it is open, so what it shows is copied out and compared
    // afterwards.
    clickAndAnswer([&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            entries << action->text();
            if (action->isChecked())
                checked << action->text();
            EXPECT_TRUE(action->isCheckable());
            EXPECT_TRUE(action->isEnabled());
        }
        // Left edge plus width, because QRect::right() is one less than that.
        menuTopRight = menu->geometry().topLeft() + QPoint(menu->sizeHint().width(), 0);
        choose(menu, QStringLiteral("High"));
    });
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_EQ(
        entries, (QStringList { QStringLiteral("Low"), QStringLiteral("Mid"), QStringLiteral("High") }));
    // Only the current item carries a check mark.
    EXPECT_EQ(checked, QStringList { QStringLiteral("Low") });
    // Its top right corner at the widget's bottom right corner, where the toolkit puts a menu popped up there.
    const QPoint corner = globalPoint(QPointF(190, 80));
    std::unique_ptr<QMenu> reference(dropdown->createMenu());
    // The toolkit may shift a popup to keep it on the screen. A second menu opened at the same
    // spot is shifted alike, so its place is the one to expect.
    reference->popup(corner - QPoint(reference->sizeHint().width(), 0));
    EXPECT_EQ(menuTopRight, reference->geometry().topLeft() + QPoint(reference->sizeHint().width(), 0));
    EXPECT_EQ(menuTopRight.x(), corner.x());
    reference->close();
    EXPECT_EQ(dropdown->currentIndex(), 2);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 2);

    // Choosing the current item again emits nothing.
    QSignalSpy changed(dropdown, &DropdownGraphicsWidget::currentIndexChanged);
    clickAndAnswer([&](QMenu* menu) { choose(menu, QStringLiteral("High")); });
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(DropdownTest, EqualTextsSelectTheFirstAndEntriesAreReadFromTheirDataNotTheirText)
{
    dropdown->addItem(QStringLiteral("Same"));
    dropdown->addItem(QStringLiteral("Other"));
    dropdown->addItem(QStringLiteral("Same"));
    // Selecting "Other" first makes the move to index 0 visible.
    dropdown->setCurrentIndex(1);
    clickAndAnswer([&](QMenu* menu) {
        // Clicks the third entry by its position, as its text couldn't tell it from the first. The
        // item is looked up by text, so index 0 is the result and not 2.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(2)).center());
    });
    EXPECT_EQ(dropdown->currentIndex(), 0);

    // A platform theme may put a mnemonic into an entry's text: the item is still found.
    std::unique_ptr<QMenu> menu(dropdown->createMenu());
    QAction* other = menu->actions().at(1);
    // Only the visible text changes; the entry's data still says "Other".
    other->setText(QStringLiteral("&Other"));
    other->trigger();
    EXPECT_EQ(dropdown->currentIndex(), 1);

    // An empty drop-down's menu has no entries.
    dropdown->clear();
    // Stays -1 if the answer never runs, so the check below holds both for a menu that didn't open
    // and for one with 0 entries.
    int entries = -1;
    clickAndAnswer([&](QMenu* menu) { entries = int(menu->actions().size()); });
    // An empty menu may not open at all; when it does, it is empty.
    EXPECT_LE(entries, 0);
    // Made directly, so this check doesn't depend on whether the empty menu opened.
    std::unique_ptr<QMenu> empty(dropdown->createMenu());
    EXPECT_TRUE(empty->actions().isEmpty());
}

TEST_F(DropdownTest, TheBoxIsFilledDarkWithAGreyFaceOrOutlinedInTheOutlineColour)
{
    dropdown->addItem(QStringLiteral("Low"));
    dropdown->setCurrentIndex(0);
    QCoreApplication::processEvents();
    QImage filled = grab();
    const auto at = [&](const QImage& image, int x, int y) {
        // Maps a scene position to the pixel that shows it, so the spots below can be given in
        // scene coordinates.
        return QColor(image.pixel(view->mapFromScene(QPointF(x, y))));
    };
    // Widget at (100, 60), 90 by 20: the dark rim, then the grey face inside 2 pixels.
    EXPECT_EQ(at(filled, 100, 70), QColor(QStringLiteral("#1a1a1a")));
    const QColor face = at(filled, 104, 70);
    // A range rather than one colour, which leaves room for shading in the face; equal red and
    // blue then rule out a warm or cold tint.
    EXPECT_GE(face.red(), 169) << face.name().toStdString();
    EXPECT_LE(face.red(), 181) << face.name().toStdString();
    EXPECT_EQ(face.red(), face.blue());
    // The arrow in the text colour, its left corner 10 pixels from the inner right edge.
    EXPECT_EQ(at(filled, 181, 69), dropdown->color());

    dropdown->setOutlineColor(Qt::red);
    QCoreApplication::processEvents();
    const QImage outlined = grab();
    EXPECT_EQ(at(outlined, 101, 70), QColor(Qt::red));
    // The spot that showed the grey face must now match the page, read at a place outside the
    // widget.
    EXPECT_EQ(at(outlined, 104, 70), at(filled, 300, 300)) << "an outlined box is not filled";
}

namespace {

// Gives each test a reverb effect made for the event, a zone bound to its file path and its data,
// and a temporary folder of its own that is removed at the end. Files are real, since the zone
// reads their bytes from the disk.
class DataDropTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        ASSERT_TRUE(files.isValid());
        held = createNewObject(event, QStringLiteral("ConvolutionReverbEffect"));
        // `held` is the handle the factory returned and `reverb` the typed pointer taken from it,
        // null if the object were of another type.
        reverb = qobject_cast<ConvolutionReverbEffect*>(held.data());
        ASSERT_NE(reverb, nullptr);
        zone = new DataDropWidget;
        scene->addItem(zone);
        zone->setGeometry(20, 20, 200, 80);
        // Two properties are bound, because one drop has to set the path and the file's bytes
        // together.
        zone->setPathAccessor(new PropertyAccessor(reverb, "impulseFilePath"));
        zone->setDataAccessor(new PropertyAccessor(reverb, "originalIR"));
        zone->setFilePatterns({ QStringLiteral("*.wav") });
    }

    QString file(const char* name, const QByteArray& bytes)
    {
        const QString path = files.filePath(QString::fromLatin1(name));
        QFile out(path);
        // EXPECT and not ASSERT, which can only be used in functions that return void. The file is
        // closed when `out` goes out of scope, so the bytes are on the disk before a caller uses
        // the path.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    // Sends a drag entering the zone with the files; true when the zone accepts it.
    bool dragEnter(const QStringList& paths, QMimeData* data)
    {
        // A path that starts with a slash becomes a local file URL; anything else is parsed as a
        // URL, so a web address can be dragged as well.
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << (path.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(path) : QUrl(path));
        data->setUrls(urls);
        QGraphicsSceneDragDropEvent enter(QEvent::GraphicsSceneDragEnter);
        // The event keeps only a pointer to the data, so the caller's object has to outlive the
        // call.
        enter.setMimeData(data);
        enter.setPossibleActions(Qt::CopyAction | Qt::MoveAction);
        // A move is proposed on purpose: the zone must change it to a copy, because a source that
        // is told of a move may delete its file.
        enter.setProposedAction(Qt::MoveAction);
        // Events start out accepted. Ignoring this one first means that it can only end up
        // accepted if the zone does so itself.
        enter.ignore();
        scene->sendEvent(zone, &enter);
        return enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
    }
    // Sends the drop on its own, without a drag entering first, so the zone has to check and read
    // the file in its drop handling.
    void drop(const QStringList& paths)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        QGraphicsSceneDragDropEvent dropped(QEvent::GraphicsSceneDrop);
        dropped.setMimeData(&data);
        dropped.setPossibleActions(Qt::CopyAction);
        dropped.setProposedAction(Qt::CopyAction);
        scene->sendEvent(zone, &dropped);
    }

    QTemporaryDir files;
    ManagedObjectPtr held;
    ConvolutionReverbEffect* reverb = nullptr;
    DataDropWidget* zone = nullptr;
};

} // namespace

TEST_F(DataDropTest, OnlyOneLocalFileMatchingAPatternWithLetterCaseIsAccepted)
{
    // The files differ in one thing at a time: one match is taken, while two matches, a suffix in
    // capitals, a web address and an empty list are refused.
    const QString wav = file("room.wav", "RIFF");
    const QString upper = file("x.WAV", "RIFF");
    const struct
    {
        QStringList paths;
        bool accepted;
    } cases[] = {
        { { wav }, true },
        { { wav, file("hall.wav", "RIFF") }, false },
        { { upper }, false },
        { { QStringLiteral("https://example.invalid/room.wav") }, false },
        { {}, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paths.join(QLatin1Char(' ')).toStdString());
        QMimeData data;
        EXPECT_EQ(dragEnter(c.paths, &data), c.accepted);
    }
    // Without patterns any local file will do, and so the name refused above is accepted now.
    zone->setFilePatterns({});
    QMimeData any;
    EXPECT_TRUE(dragEnter({ upper }, &any));
    // The file doesn't exist: acceptsFile judges the name and doesn't open anything.
    EXPECT_TRUE(zone->acceptsFile(QStringLiteral("/a/b.txt")));
}

TEST_F(DataDropTest, ADropSetsPathAndDataInOneUndoStepAndTheToolTipFollows)
{
    const QString first = file("first.wav", "first bytes");
    // Gives the undo below an earlier path and earlier data to go back to; its own step is pushed
    // before the count is taken.
    drop({ first });
    const QString second = file("second.wav", QByteArray(300, 'x'));
    const int steps = undoStack()->count();
    drop({ second });
    EXPECT_EQ(reverb->impulseFilePath(), second);
    EXPECT_EQ(reverb->originalIR(), QByteArray(300, 'x'));
    EXPECT_EQ(zone->toolTip(), second);
    ASSERT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Set Data"));
    // A single undo has to bring back path, data and tool tip together. Separate steps would leave
    // a path that doesn't belong to the data.
    undoStack()->undo();
    EXPECT_EQ(reverb->impulseFilePath(), first);
    EXPECT_EQ(reverb->originalIR(), QByteArray("first bytes"));
    EXPECT_EQ(zone->toolTip(), first);
}

TEST_F(DataDropTest, AnUnreadableFileChangesNothingLeavesNoStepAndNamesTheFileInAWarning)
{
    const QString good = file("good.wav", "data");
    drop({ good });
    const int steps = undoStack()->count();
    // Only the name is made, the file never is, so reading it must fail.
    const QString missing = files.filePath(QStringLiteral("missing.wav"));
    WarningCatcher warnings;
    drop({ missing });
    EXPECT_EQ(reverb->impulseFilePath(), good);
    EXPECT_EQ(reverb->originalIR(), QByteArray("data"));
    // Not even an empty step may be left, as it would cost the user an undo that does nothing.
    EXPECT_EQ(undoStack()->count(), steps);
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Set Data")) << "the good drop stays the last step";
    // Exactly one of the caught warnings has to contain the path.
    EXPECT_TRUE(warnings.caught().filter(missing).size() == 1)
        << warnings.caught().join(QLatin1Char('\n')).toStdString();
}

TEST_F(DataDropTest, TheContextMenuSetsThroughTheDialogAndClearsOnlyExistingData)
{
    const QString chosen = file("plate.wav", "plate");
    QStringList titles;
    // Starts out true, so the false expected after the first menu can only come from having read
    // its entry.
    bool clearEnabled = true;
    // Opens the zone's context menu with a right click and runs `answer` with it.
    const auto contextMenu = [&](const std::function<void(QMenu*)>& answer) {
        std::function<void()> look = [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) {
                QTimer::singleShot(1, look);
                return;
            }
            titles.clear();
            for (QAction* action : menu->actions())
                titles << action->text();
            // value(1) gives null when there is no second entry, which then counts as disabled,
            // where at(1) would go out of range.
            clearEnabled = menu->actions().value(1) && menu->actions().at(1)->isEnabled();
            answer(menu);
        };
        // Queued first for the same reason as with the drop-down: sending the event may not return
        // before the menu is closed.
        QTimer::singleShot(0, look);
        const QPoint at = view->mapFromScene(QPointF(60, 60));
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        // The graphics view turns the event into one for the item under the pointer, and (60, 60)
        // lies inside the zone.
        QApplication::sendEvent(view->viewport(), &event);
    };
    // Answers the file dialog that "Set Data..." opens.
    std::function<void()> answerDialog = [&] {
        // The dialog is modal, so it is looked for among the modal widgets and not the popups; the
        // search repeats until it is up.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(1, answerDialog);
            return;
        }
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Set effect data"));
        dialog->selectFile(chosen);
        // QFileDialog's accept() is protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    };
    contextMenu([&](QMenu* menu) {
        // Queued before the entry is clicked, as the click may open the dialog and wait for its
        // answer.
        QTimer::singleShot(0, answerDialog);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(0)).center());
    });
    EXPECT_EQ(titles, (QStringList { QStringLiteral("Set Data..."), QStringLiteral("Clear Data") }));
    EXPECT_FALSE(clearEnabled) << "nothing to clear yet";
    EXPECT_EQ(reverb->impulseFilePath(), chosen);
    EXPECT_EQ(reverb->originalIR(), QByteArray("plate"));
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Set Data"));

    const int steps = undoStack()->count();
    contextMenu([&](QMenu* menu) {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(1)).center());
    });
    // The dialog has set data by now, so the second menu offers to clear it.
    EXPECT_TRUE(clearEnabled);
    EXPECT_EQ(reverb->impulseFilePath(), QString());
    EXPECT_TRUE(reverb->originalIR().isEmpty());
    // Path and data are cleared in one step, as they are set in one.
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), QStringLiteral("Clear Data"));
}

TEST_F(DataDropTest, ADoubleClickOpensTheDialogAndCancellingItChangesNothing)
{
    const int steps = undoStack()->count();
    // Proves that the dialog did open; without it the checks for no change would also pass if the
    // double click did nothing.
    bool asked = false;
    std::function<void()> cancel = [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(1, cancel);
            return;
        }
        asked = true;
        dialog->reject();
    };
    QTimer::singleShot(0, cancel);
    doubleClick(QPointF(60, 60));
    EXPECT_TRUE(asked);
    // Cancelling must end before an undo step is begun, so the count stays as it was.
    EXPECT_EQ(undoStack()->count(), steps);
    EXPECT_EQ(reverb->impulseFilePath(), QString());
}
