/*
 * Drives the event properties pane, its headers and the overview that stacks them, using simulated
 * clicks, keys and focus changes, then compares the widgets with the event model and the undo
 * stack. The note tests share one path: text typed into the entry stays there until the focus
 * leaves or another event is shown, and is then written to the event as one undo step. The way
 * back is checked too, from a changed model to the visible text. The overview tests start from an
 * empty dock and choose the event themselves, because visibility there follows from the event
 * shown and from the enabled state of each section's content.
 */
#include "PanelsTestSupport.h"

#include "Framework/SimpleButton.h"
#include "Panels/Event3DAudition.h"
#include "Panels/EventPropertiesEditor.h"
#include "Panels/EventPropertiesHeader.h"
#include "Panels/NoteEditor.h"
#include "Panels/PropertiesOverviewWidget.h"
#include "Panels/TagEditor.h"
#include "Panels/UserPropertyEditor.h"
#include "SourceControl/SourceControlWidgets.h"

#include <QSignalSpy>
#include <QTextEdit>
#include <QVBoxLayout>

// Puts the pane in a window beside a plain line edit and shows the first event, so each test
// starts with an enabled pane and has a second widget that can take the focus away from the note.
class EventPropertiesEditorTest : public PanelsTest
{
protected:
    void SetUp() override
    {
        PanelsTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the lines below would go on with a half-built fixture.
        ASSERT_FALSE(HasFatalFailure());
        pane = new EventPropertiesEditor;
        // Something outside the note to take the focus.
        elsewhere = new QLineEdit;
        // One host holds both widgets so that they share a window; moving the focus between them
        // is then an ordinary focus change inside that window.
        auto* host = new QWidget;
        auto* layout = new QVBoxLayout(host);
        layout->addWidget(elsewhere);
        layout->addWidget(pane);
        showPane(host, pane);
        showEvent(events.first());
        settle();
    }

    // Looked up through the pane on each call instead of being cached, so the helpers keep no
    // pointer of their own to the editor.
    NoteEditor* notes() const { return pane->frame()->noteEditor(); }
    QTextEdit* noteText() const { return notes()->noteEntryWidget()->textEdit(); }
    // Replaces the whole entry as a user would: the click gives the focus, selecting all makes the
    // typed text overwrite what was there. The entry keeps the focus afterwards, so nothing has
    // been committed when this returns. A failed assertion here leaves the helper but not the
    // calling test.
    void typeNote(const QString& text)
    {
        QTest::mouseClick(noteText()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(noteText()->hasFocus());
        noteText()->selectAll();
        type(text);
    }

    EventPropertiesEditor* pane = nullptr;
    QLineEdit* elsewhere = nullptr;
};

TEST_F(EventPropertiesEditorTest, WithoutAnEventThePaneIsDisabledAndTheNoteHidden)
{
    // The enabled and visible state is checked first, so that the opposite results further down
    // prove a change and not a pane that never came up.
    EXPECT_TRUE(pane->frame()->isEnabled());
    EXPECT_TRUE(notes()->isVisible());
    showEvent(nullptr);
    EXPECT_FALSE(pane->frame()->isEnabled());
    EXPECT_FALSE(notes()->isVisible());
    EXPECT_TRUE(notes()->noteEntryWidget()->text().isEmpty());
    EXPECT_EQ(pane->frame()->width(), 208);
    // An editor view as the context gives no event either.
    pane->setContext(editorView);
    EXPECT_FALSE(pane->frame()->isEnabled());
}

TEST_F(EventPropertiesEditorTest, TheNoteIsStoredWhenTheEntryLosesTheFocus)
{
    Event* event = events.first();
    // Counted from here and not from zero, since creating the project may already have filled the
    // stack.
    const int steps = undoStack()->count();
    typeNote(QStringLiteral("Loop point at 2 s"));
    // Typing alone changes nothing in the model.
    EXPECT_TRUE(event->note().isEmpty());
    elsewhere->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(event->note(), "Loop point at 2 s");
    EXPECT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->undoText(), "Update Note for Event");

    // Escape brings the stored note back and leaves the entry; nothing new is written.
    typeNote(QStringLiteral("scrap"));
    // Escape also takes the focus away, the same event that stored the note above. The unchanged
    // count shows that this focus loss writes nothing once the text has been put back.
    key(Qt::Key_Escape);
    EXPECT_FALSE(noteText()->hasFocus());
    EXPECT_EQ(noteText()->toPlainText(), "Loop point at 2 s");
    EXPECT_EQ(event->note(), "Loop point at 2 s");
    EXPECT_EQ(undoStack()->count(), steps + 1);

    // A change made elsewhere (here the undo) shows at once.
    undoStack()->undo();
    // The event had no note before the single step was made, so undoing that step has to leave the
    // entry empty.
    EXPECT_EQ(noteText()->toPlainText(), QString());
    edit([&] { event->setNote(QStringLiteral("from a script")); });
    EXPECT_EQ(noteText()->toPlainText(), "from a script");
}

TEST_F(EventPropertiesEditorTest, ANoteBeingTypedWhenTheEventChangesGoesToItsOwnEvent)
{
    // The second event gets a note of its own first. With an empty one, the later checks could not
    // tell a correctly loaded entry from one that was merely cleared.
    edit([&] { events.at(1)->setNote(QStringLiteral("second")); });
    typeNote(QStringLiteral("first's note"));
    // The entry still has the focus here, so the change of event itself has to store the text, and
    // it has to do so before the entry is refilled from the new event.
    showEvent(events.at(1));
    EXPECT_EQ(events.at(0)->note(), "first's note");
    EXPECT_EQ(undoStack()->undoText(), "Update Note for Event");
    EXPECT_EQ(noteText()->toPlainText(), "second");
    // The focus-out that follows leaves the new event's note as it is.
    const int steps = undoStack()->count();
    elsewhere->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(events.at(1)->note(), "second");
    EXPECT_EQ(undoStack()->count(), steps);
}

TEST(EventPropertiesHeaderTest, TheHeaderStylesHaveTheirHeightsAndTheSectionHeaderCollapses)
{
    EventPropertiesHeader overview(QStringLiteral("Overview"), 0);
    EventPropertiesHeader section(QStringLiteral("Properties"), 1);
    EXPECT_EQ(overview.height(), 57);
    EXPECT_EQ(section.height(), 22);
    // Style 0 has no reveal button at all, so code that serves both styles must be ready for a
    // null pointer.
    EXPECT_EQ(overview.revealButton(), nullptr);
    ASSERT_NE(section.revealButton(), nullptr);
    EXPECT_TRUE(section.revealButton()->isChecked());
    EXPECT_EQ(section.revealButton()->pos(), QPoint(4, 7));
    QSignalSpy expanded(&section, &EventPropertiesHeader::expanded);
    section.show();
    QTest::mouseClick(section.revealButton(), Qt::LeftButton);
    ASSERT_EQ(expanded.count(), 1);
    // The button starts checked, so one click unchecks it and the signal carries false, the new
    // state.
    EXPECT_FALSE(expanded.first().first().toBool());
    // Style 0 paints white on black, style 1 grey on (26, 26, 26).
    overview.resize(208, 57);
    // Both headers are made 208 wide so that the pixel read at x = 200 lies inside the section
    // header.
    section.resize(208, 22);
    EXPECT_EQ(overview.grab().toImage().pixelColor(2, 2), QColor(Qt::black));
    EXPECT_EQ(section.grab().toImage().pixelColor(200, 2), QColor(26, 26, 26));
}

class PropertiesOverviewTest : public PanelsTest
{
};

TEST_F(PropertiesOverviewTest, SectionsShowWithAnEventAndHideWithTheirContent)
{
    auto* overview = new PropertiesOverviewWidget;
    dock->setWidget(overview);
    window->show();
    overview->setEditorContext(editorContext);
    EXPECT_FALSE(overview->container()->isVisible());
    showEvent(events.first());
    EXPECT_TRUE(overview->container()->isVisible());
    // The overview hands out the content widgets; the section around each one, header included, is
    // reached as its parent.
    QWidget* propertiesSection = overview->propertiesEditor()->parentWidget();
    QWidget* previewSection = overview->audition()->parentWidget();
    EXPECT_TRUE(propertiesSection->isVisible());
    // An event that does not respond to 3D position disables the preview and hides it.
    EXPECT_EQ(overview->audition()->isEnabled(), events.first()->respondsTo3DPosition());
    EXPECT_EQ(previewSection->isVisible(), events.first()->respondsTo3DPosition());
    // Disabling the content is enough to hide its whole section, so the enabled state of the
    // editor decides whether its header is seen.
    overview->propertiesEditor()->setEnabled(false);
    EXPECT_FALSE(propertiesSection->isVisible());
    overview->propertiesEditor()->setEnabled(true);
    EXPECT_TRUE(propertiesSection->isVisible());
    // Collapsing a header hides only its content.
    auto* header = propertiesSection->findChild<EventPropertiesHeader*>();
    ASSERT_NE(header, nullptr);
    QTest::mouseClick(header->revealButton(), Qt::LeftButton);
    EXPECT_FALSE(overview->propertiesEditor()->isVisible());
    EXPECT_TRUE(header->isVisible());
    showEvent(nullptr);
    EXPECT_FALSE(overview->container()->isVisible());
}

// Builds an event with tags, properties and a note, and saves a picture of the whole overview.
TEST_F(PropertiesOverviewTest, ScreenshotOfTheOverviewWithTagsPropertiesAndANote)
{
    Event* shown = nullptr;
    {
        // The inner block ends the macro before the wait below, so the undo step is complete by
        // the time events are processed again.
        UndoMacroScope macro(QStringLiteral("Add Event"));
        shown = project->make<Event>("Event");
        ASSERT_NE(shown, nullptr);
        shown->objectCreated();
        shown->setUpNewEvent(project->workspace, false);
    }
    // The new event does not have to answer at once: this keeps the event loop running for up to
    // 5000 ms, and the preview section would stay hidden if the test went on too early.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->respondsTo3DPosition(); }, 5000));
    edit([&] {
        for (const char* tag : { "engine", "loop", "vehicle", "exterior" })
            shown->addTag(QString::fromLatin1(tag));
        shown->setNote(QStringLiteral("Crossfades on RPM; keep the idle layer under -12 dB."));
    });
    addProperty(shown, QStringLiteral("Surface"), QStringLiteral("Gravel"));
    addProperty(shown, QStringLiteral("LoopPoint"), QStringLiteral("2.35"));
    auto* overview = new PropertiesOverviewWidget;
    dock->setWidget(overview);
    window->resize(700, 760);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    overview->setEditorContext(editorContext);
    showEvent(shown);
    shown->runtimeEvent()->set3DPosition(6, 60, 1, 30);
    settle();
    ASSERT_TRUE(overview->audition()->parentWidget()->isVisible());
    ASSERT_TRUE(overview->propertiesEditor()->isVisible());
    const QImage image = overview->grab().toImage();
    const QString path = QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER) + QStringLiteral("/properties_overview.png");
    // QImage::save creates no folders, so a missing screenshot folder fails the test here.
    ASSERT_TRUE(image.save(path));
    // The heading is black, the radar's disc is darker than the pane around it.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::black));
}
