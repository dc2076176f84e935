// The name label of instrument items: it shows the sound's label, renames the sound in place on a
// double click in one undo step, carries the reference icon of event instruments and shows a
// download's progress.
#include "EventEditorTestSupport.h"

#include "EventEditor/ModuleLabelGraphicsWidget.h"
#include "Model/EventSound.h"
#include "Model/NewObject.h"

#include <QLineEdit>

namespace {

// Checks the label in an instrument's title strip against the sound it stands for. The tests make
// a sound on the first group track, find its item in the editor and read the label's text, icon
// and offset. Renaming goes through real mouse and key events, so it also covers the way from the
// view to the label's line editor and back into the model. Download progress is fed to the label
// directly.
class InstrumentLabelTest : public EventEditorTest
{
};

TEST_F(InstrumentLabelTest, ADoubleClickOnTheLabelRenamesTheSoundInOneStep)
{
    SingleSound* sound = instrument(group(0), 0.5, 2.0);
    edit([&] { sound->setName(QStringLiteral("Rubble")); });
    openEditor();
    timelineRuler()->setScaleRatio(0.01);
    ModuleGraphicsWidget* item = itemOf(sound);
    ModuleLabelGraphicsWidget* label = item->labelWidget();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().startsWith("Rubble")) << qPrintable(label->text());
    EXPECT_LE(label->geometry().bottom(), 16.0) << "in the title strip";
    // The body starts no higher than the label ends, so the two do not overlap.
    EXPECT_GE(item->contentWidget()->geometry().top(), label->geometry().bottom());

    const int steps = undoStack()->count();
    const QPoint at = viewportPoint(label, label->rect().center());
    QWidget* port = audioView()->viewport();
    // The events follow the order of a real double click: a full click, then the double-click
    // event, then a release that leaves no button held.
    QTest::mouseClick(port, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, at);
    QLineEdit* editor = label->editor();
    ASSERT_NE(editor, nullptr) << "the in-place editor opens";
    // Selecting the old name first makes the typing replace it instead of adding to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Debris"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(sound->name(), "Debris");
    EXPECT_TRUE(label->text().startsWith("Debris")) << qPrintable(label->text());
    // The count covers the clicks too: if one of them had recorded a selection or a move, there
    // would be more than one new step.
    EXPECT_EQ(undoStack()->count(), steps + 1);
    undoStack()->undo();
    EXPECT_EQ(sound->name(), "Rubble");
    EXPECT_EQ(sound->start(), 0.5) << "the clicks did not move the instrument";
}

TEST_F(InstrumentLabelTest, AnEventInstrumentShowsTheReferenceIconBeforeItsName)
{
    // The editor is open before either instrument exists, so their items must appear in answer to
    // the model change.
    openEditor();
    EventSound* nested = nullptr;
    edit([&] {
        ManagedObjectPtr made = createNewObject(event, QStringLiteral("EventSound"));
        held.append(made);
        nested = qobject_cast<EventSound*>(made.data());
        ASSERT_NE(nested, nullptr);
        nested->createNestedEvent(event);
        nested->setAudioTrack(group(0));
        nested->setParameter(event->timeline());
        nested->setStart(0.2);
        nested->setLength(1.0);
    });
    ASSERT_NE(itemOf(nested), nullptr);
    ModuleLabelGraphicsWidget* label = itemOf(nested)->labelWidget();
    ASSERT_FALSE(label->icon().isNull());
    EXPECT_EQ(label->icon().size(), QSize(9, 9));
    // The offset is the 9 pixel icon plus the 3 pixel margin, 12 in all. The plain instrument
    // below has no icon and keeps only the 3.
    EXPECT_DOUBLE_EQ(label->topLeftOffset.x(), 9 + 3.0) << "the text starts after the icon";

    SingleSound* plain = instrument(group(0), 3.0, 1.0);
    ASSERT_NE(itemOf(plain), nullptr);
    EXPECT_TRUE(itemOf(plain)->labelWidget()->icon().isNull());
    EXPECT_DOUBLE_EQ(itemOf(plain)->labelWidget()->topLeftOffset.x(), 3.0);
}

TEST_F(InstrumentLabelTest, ADownloadShowsItsProgressWithOneDecimal)
{
    SingleSound* sound = instrument(group(0), 0.5, 2.0);
    openEditor();
    ModuleLabelGraphicsWidget* label = itemOf(sound)->labelWidget();
    const struct
    {
        qlonglong bytes;
        qlonglong total;
        const char* text;
    } cases[] = { { 0, 1000, "Downloading... 0.0%" }, { 1, 3, "Downloading... 33.3%" },
        { 1000, 1000, "Downloading... 100.0%" }, { 10, 0, "Downloading... 0.0%" } };
    for (const auto& c : cases) {
        label->updateProgress(c.bytes, c.total);
        EXPECT_EQ(label->text(), QString::fromLatin1(c.text)) << c.bytes << "/" << c.total;
    }
    // Progress replaces the label's text until updateText() is called, which builds it from the
    // sound again.
    label->updateText();
    EXPECT_FALSE(label->text().startsWith("Downloading")) << "the name again once finished";
}

} // namespace
