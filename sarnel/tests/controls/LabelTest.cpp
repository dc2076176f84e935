/*
 * Checks label graphics items and the popup line editor they open, through direct calls and
 * through simulated mouse, key and input-method events. The first tests build labels of their own
 * and compare shown text, tooltip, size hints and painted pixels. Later ones share a fixture with
 * one editable label at a fixed place in the scene, over a tempo marker or a bus volume. There an
 * edit runs from a double click to the editor, through typed characters to Return or Escape, and
 * ends in the accessor's property, which the tests read back. Table-driven tests put the property
 * back before a case and wait until the editor is gone after it, so that cases do not lean on one
 * another.
 */
#include "ControlsTestSupport.h"

#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "Controls/PropertyAccessorPopupLineEdit.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Model/Marker.h"
#include "PropertyAccessor.h"
#include "typed_notation.h"

#include <QApplication>
#include <QByteArray>
#include <QInputMethodEvent>
#include <QPointer>
#include <QFontMetricsF>
#include <QGraphicsRectItem>
#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>

#include <cmath>

// The settings are plain assignments, so the text is set again after them and only then are the
// shown text and the tooltip read.
TEST(SimpleLabelTest, AbbreviatesElidesAndOffersTheFullTextByMode)
{
    SimpleLabelGraphicsItem label;
    label.resize(200, 20);
    label.setText(QString());
    EXPECT_TRUE(label.shownText().isEmpty());
    EXPECT_TRUE(label.toolTip().isEmpty());
    // The default label never shortens, so it never offers a tooltip.
    label.setText(QStringLiteral("Reverb Return"));
    EXPECT_EQ(label.shownText(), QStringLiteral("Reverb Return"));
    EXPECT_TRUE(label.toolTip().isEmpty());

    // Dropping the small vowels and the blank from "Reverb Return" leaves R-v-r-b-R-t-r-n, exactly
    // the 8 characters allowed, so nothing has to be elided. The tooltip then carries the full
    // text because the shown one was shortened.
    label.maximumCharacters = 8;
    label.setText(QStringLiteral("Reverb Return"));
    EXPECT_EQ(label.shownText(), QStringLiteral("RvrbRtrn"));
    EXPECT_EQ(label.toolTip(), QStringLiteral("Reverb Return"));
    label.tooltipMode = SimpleLabelGraphicsItem::NeverTooltip;
    // The text is the same as before, yet the tooltip has to go: a setText that returned early on
    // an equal text would leave the old one standing.
    label.setText(QStringLiteral("Reverb Return"));
    EXPECT_TRUE(label.toolTip().isEmpty());
    // With -1 the text is not shortened, so the tooltip expected below can come only from the
    // mode.
    label.maximumCharacters = -1;
    label.tooltipMode = SimpleLabelGraphicsItem::AlwaysTooltip;
    label.setText(QStringLiteral("Reverb"));
    EXPECT_EQ(label.toolTip(), QStringLiteral("Reverb"));
}

TEST(SimpleLabelTest, ShorteningFollowsTheWidthOnResize)
{
    SimpleLabelGraphicsItem label;
    // Here 0 goes with shortening by the available width, where the test above used 8 as a fixed
    // count and -1 for no shortening.
    label.maximumCharacters = 0;
    label.elideMode = Qt::ElideRight;
    label.resize(400, 20);
    label.setText(QStringLiteral("Reverb Return Bus"));
    EXPECT_EQ(label.shownText(), QStringLiteral("Reverb Return Bus"));
    // Measured in the label's own font, so the test holds whatever font the machine has. The width
    // fits the abbreviated form with 2 to spare, but not the full text.
    const double narrow = QFontMetricsF(label.labelFont()).horizontalAdvance(QStringLiteral("RvrbRtrn")) + 2;
    // No setText follows: the resize alone has to work out the shown text again. Which short form
    // is chosen is left open; it must be shorter than the full text and fit the width to within 1.
    label.resize(narrow, 20);
    EXPECT_LT(label.shownText().size(), QStringLiteral("Reverb Return Bus").size());
    EXPECT_LE(QFontMetricsF(label.labelFont()).horizontalAdvance(label.shownText()), narrow + 1);
    EXPECT_EQ(label.text(), QStringLiteral("Reverb Return Bus"));
}

// A new text asks the label's layout for a pass only when the label's preferred width changes: a
// value label that changes its digits at every playhead step made its whole tree of layouts run
// each time. A text of a new width still gets its room, and the size hint is never stale.
TEST(SimpleLabelTest, ANewTextAsksForALayoutPassOnlyWhenItsWidthChanges)
{
    // Watches the row widget for layout requests. It passes the event on to the base filter, which
    // returns false, so the row still gets the request and the layout pass really runs.
    struct LayoutRequests : QObject
    {
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // Or-ed in, so that an event of another type arriving later does not wipe out a
            // request already seen.
            received |= event->type() == QEvent::LayoutRequest;
            return QObject::eventFilter(watched, event);
        }
        bool received = false;
    };
    QGraphicsScene scene;
    auto* row = new QGraphicsWidget;
    auto* layout = new QGraphicsLinearLayout(row);
    auto* label = new SimpleLabelGraphicsItem(QStringLiteral("-10.0 dB"));
    layout->addItem(label);
    // The stretch takes the spare part of the row's 400, which keeps the label near its preferred
    // width instead of spread over the row.
    layout->addStretch();
    scene.addItem(row);
    row->resize(400, 20);
    // Lets the layout pass caused by building the row finish before the filter is installed.
    QApplication::processEvents();
    const QFontMetricsF metrics(label->labelFont());
    // Two texts of one width in the label's font, found among digit changes of a value.
    QString sameWidthFrom, sameWidthTo;
    // Which of these texts are equally wide depends on the font, so a pair is searched for instead
    // of assumed. Where all digits share one advance, the first pair compared, "-10.0 dB" and
    // "-10.5 dB", is normally the one taken. Both loops stop as soon as sameWidthFrom is set.
    const QStringList values = { "-10.0 dB", "-10.5 dB", "-11.0 dB", "-12.5 dB", "-13.5 dB", "-18.0 dB", "-20.0 dB" };
    for (int i = 0; i < values.size() && sameWidthFrom.isNull(); ++i) {
        for (int j = i + 1; j < values.size() && sameWidthFrom.isNull(); ++j) {
            if (metrics.horizontalAdvance(values[i]) == metrics.horizontalAdvance(values[j])) {
                sameWidthFrom = values[i];
                sameWidthTo = values[j];
            }
        }
    }
    ASSERT_FALSE(sameWidthFrom.isNull()) << "the font gives digits one width";
    struct Case
    {
        QString from;
        QString to;
    };
    // In order: the same text, another text of the same width, a wider one, a narrower one, and
    // none at all. The first two must cause no layout request, the other three must.
    const Case cases[] = {
        { sameWidthFrom, sameWidthFrom },
        { sameWidthFrom, sameWidthTo },
        { QStringLiteral("-1.0 dB"), QStringLiteral("-100.0 dB") },
        { QStringLiteral("-100.0 dB"), QStringLiteral("0 dB") },
        { QStringLiteral("Volume"), QString() },
    };
    LayoutRequests requests;
    row->installEventFilter(&requests);
    for (const Case& c : cases) {
        SCOPED_TRACE((c.from + " to " + c.to).toStdString());
        // The starting text is set and its layout pass finished before the flag is cleared, so
        // only a request caused by the second text is counted.
        label->setText(c.from);
        QApplication::processEvents();
        requests.received = false;
        label->setText(c.to);
        QApplication::processEvents();
        const bool newWidth = metrics.horizontalAdvance(c.from) != metrics.horizontalAdvance(c.to);
        EXPECT_EQ(requests.received, newWidth);
        EXPECT_EQ(label->shownText(), c.to);
        EXPECT_DOUBLE_EQ(label->effectiveSizeHint(Qt::PreferredSize).width(), metrics.horizontalAdvance(c.to));
        EXPECT_GE(label->size().width(), metrics.horizontalAdvance(c.to)) << "the label has room for its text";
    }
    row->removeEventFilter(&requests);
}

TEST(SimpleLabelTest, VerticalLabelIsOneLineWide)
{
    SimpleLabelGraphicsItem label(QStringLiteral("Send"), SimpleLabelGraphicsItem::Vertical);
    // The width of -1 leaves that side unconstrained, while the height is given as 80. Since the
    // text is turned, the label's width is the height of one line.
    const QSizeF hint = label.effectiveSizeHint(Qt::PreferredSize, QSizeF(-1, 80));
    EXPECT_EQ(hint.width(), QFontMetricsF(label.labelFont()).height());
    EXPECT_EQ(label.sizePolicy().verticalPolicy(), QSizePolicy::MinimumExpanding);
    // An empty horizontal label still asks for one line.
    SimpleLabelGraphicsItem empty;
    EXPECT_EQ(empty.effectiveSizeHint(Qt::PreferredSize).height(), QFontMetricsF(empty.labelFont()).height());
    SimpleLabelGraphicsItem word(QStringLiteral("Send"));
    EXPECT_EQ(word.effectiveSizeHint(Qt::PreferredSize).height(), empty.effectiveSizeHint(Qt::PreferredSize).height());
}

TEST(SimpleLabelTest, VerticalTextIsPaintedTurned)
{
    // Six wide letters make the text much longer than one line is high, so its direction shows
    // clearly in the pixel counts.
    SimpleLabelGraphicsItem label(QStringLiteral("WWWWWW"), SimpleLabelGraphicsItem::Vertical);
    label.resize(20, 100);
    QImage image(20, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The block ends the painter before the pixels are read.
        QPainter painter(&image);
        label.paint(&painter, nullptr, nullptr);
    }
    // The ink runs down the label, not across it.
    int inkRows = 0;
    // A row or column counts once if it holds at least one dark pixel, hence the break in both
    // loops. Text running down the label touches many rows and few columns; text running across it
    // would touch few rows.
    int inkColumns = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 20; ++x) {
            if (image.pixelColor(x, y).lightness() < 128) {
                ++inkRows;
                break;
            }
        }
    }
    for (int x = 0; x < 20; ++x) {
        for (int y = 0; y < 100; ++y) {
            if (image.pixelColor(x, y).lightness() < 128) {
                ++inkColumns;
                break;
            }
        }
    }
    EXPECT_GT(inkRows, 2 * inkColumns);
}

// Each pair starts at 0 and covers the number in front of the blank: 3 characters for "120", 4 for
// "-6.0", where the sign and the point belong to it. "Off" has no number, so its 3 characters are
// selected whole.
TEST_F(ControlsTest, ValueSelectionPicksTheNumber)
{
    auto* marker = project->make<TempoMarker>("TempoMarker");
    ASSERT_NE(marker, nullptr);
    PropertyAccessor tempo(marker, "tempoAndTimeSignature");
    PropertyAccessor volume(bus, "volume");
    using Selection = std::pair<int, int>;
    EXPECT_EQ(PropertyAccessorPopupLineEdit::valueSelection(QStringLiteral("120 4/4"), &tempo), Selection(0, 3));
    EXPECT_EQ(PropertyAccessorPopupLineEdit::valueSelection(QStringLiteral("-6.0 dB"), &volume), Selection(0, 4));
    EXPECT_EQ(PropertyAccessorPopupLineEdit::valueSelection(QStringLiteral("250 ms"), &volume), Selection(0, 3));
    EXPECT_EQ(PropertyAccessorPopupLineEdit::valueSelection(QStringLiteral("Off"), &volume), Selection(0, 3));
}

class EditableLabelTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the project and the scene are used right
        // after it.
        ControlsTest::SetUp();
        marker = project->make<TempoMarker>("TempoMarker");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with a
        // null marker or label.
        ASSERT_NE(marker, nullptr);
        marker->setTempoAndTimeSignature(QStringLiteral("120 4/4"));
        label = new EditableSimpleLabelGraphicsItem;
        // Covers x 40 to 160 and y 40 to 64, which puts its centre at (100, 52), the point the
        // tests click. Moving the label means changing those points too.
        label->setGeometry(QRectF(40, 40, 120, 24));
        scene->addItem(label);
    }

    // Double-clicks the label's centre and returns the editor, or null if none opened, which the
    // callers check. It waits until text is selected, since keys sent earlier could be typed
    // before the selection is in place. A wait that times out is recorded as a failure, but the
    // editor is still returned.
    PropertyAccessorPopupLineEdit* openEditor()
    {
        doubleClick(QPointF(100, 52));
        PropertyAccessorPopupLineEdit* editor = label->editor();
        if (editor) {
            EXPECT_TRUE(QTest::qWaitFor([editor] { return editor->hasSelectedText(); }));
        }
        return editor;
    }

    TempoMarker* marker = nullptr;
    EditableSimpleLabelGraphicsItem* label = nullptr;
};

TEST_F(EditableLabelTest, TypedTempoIsOneUndoStepNamedAfterTheProperty)
{
    label->setPropertyAccessor(new PropertyAccessor(marker, "tempoAndTimeSignature"));
    EXPECT_EQ(label->text(), QStringLiteral("120 4/4"));
    PropertyAccessorPopupLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->selectedText(), QStringLiteral("120"));
    // Taken before typing, it is also the index of the step to come: with 2 steps on the stack,
    // the new one is text(2) and the count becomes 3.
    const int steps = undoStack()->count();
    // The editor opens with only "120" selected; typing over that alone would leave the old " 4/4"
    // behind the new text. The blanks around the typed text must not reach the marker.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("  96 3/4 "));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(marker->tempoAndTimeSignature(), QStringLiteral("96 3/4"));
    ASSERT_EQ(undoStack()->count(), steps + 1);
    EXPECT_EQ(undoStack()->text(steps), QStringLiteral("Change Tempo and Time Signature"));
    EXPECT_EQ(label->text(), QStringLiteral("96 3/4"));
}

// A tempo marker's field reads the tempo in the user's notation and takes only a tempo within its
// range and a signature a bar can have; anything else keeps the field open with a reason naming
// what was typed, and the marker as it was.
TEST_F(EditableLabelTest, TheTempoFieldReadsTheUsersNotationAndRefusesTheRestVisibly)
{
    label->setPropertyAccessor(new PropertyAccessor(marker, "tempoAndTimeSignature"));
    // The rows sit at the limits: tempos 20 and 999 pass, 19.5 and 1500 do not; 99 beats pass, 0
    // and 100 do not; a lower number of 1, 4, 8 or 16 passes, 0 and 3 do not. "1e400" is too large
    // for a double. An accepted 92.5 is stored with two decimals, as "92.50".
    const struct
    {
        const char* typed; // points, read as the user's decimal separator where it is a comma
        const char* stored; // null: refused
    } cases[] = {
        { "96 3/4", "96 3/4" }, { "92.5 6/8", "92.50 6/8" }, { "999 1/16", "999 1/16" }, { "20 99/1", "20 99/1" },
        { "nan 4/4", nullptr }, { "inf 4/4", nullptr }, { "1e400 4/4", nullptr }, { "1500 4/4", nullptr },
        { "19.5 4/4", nullptr }, { "fast 4/4", nullptr }, { "120 7/3", nullptr }, { "120 4/0", nullptr },
        { "120 0/4", nullptr }, { "120 100/4", nullptr }, { "120", nullptr }, { "120 4/4/4", nullptr },
    };
    const struct
    {
        const char* name;
        bool decimalComma;
    } locales[] = { { "C", false }, { "de_DE.UTF-8", true }, { "ja_JP.UTF-8", false } };
    for (const auto& locale : locales) {
        SCOPED_TRACE(locale.name);
        // Declared inside the loop body, so it lasts for the cases of one locale.
        const typed_notation::LocaleScope scope(locale.name);
        for (const auto& c : cases) {
            for (const bool wide : { false, true }) {
                QString typed = QString::fromLatin1(c.typed);
                // The comma is put in before widening, while the text still has the plain point
                // that the replacement looks for.
                if (locale.decimalComma)
                    typed.replace(QLatin1Char('.'), QLatin1Char(','));
                if (wide)
                    typed = typed_notation::fullWidth(typed);
                SCOPED_TRACE(typed.toStdString());
                // Every case starts from the same value, which a refused entry must leave in
                // place.
                marker->setTempoAndTimeSignature(QStringLiteral("120 4/4"));
                // The editor can be deleted while events run. The QPointer then turns null, so the
                // checks below can ask whether it still exists.
                QPointer<PropertyAccessorPopupLineEdit> editor = openEditor();
                ASSERT_NE(editor, nullptr);
                // Selects the signature as well as the number, so that the typed text replaces the
                // whole field.
                QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
                for (const QChar ch : typed) {
                    // Plain ASCII goes in as key presses. The full-width characters have no such
                    // key and arrive as input-method commits, one for each character.
                    if (ch.unicode() < 0x7f) {
                        QTest::keyClick(editor, ch.toLatin1());
                    } else {
                        QInputMethodEvent commit;
                        commit.setCommitString(QString(ch));
                        QCoreApplication::sendEvent(editor, &commit);
                    }
                }
                QTest::keyClick(editor, Qt::Key_Return);
                if (c.stored) {
                    // An accepted editor may already be deleted or only hidden at this point; both
                    // count as closed.
                    EXPECT_TRUE(editor.isNull() || !editor->isVisible()) << "refused: " << (editor ? editor->toolTip().toStdString() : "");
                    EXPECT_EQ(marker->tempoAndTimeSignature(), QString::fromLatin1(c.stored));
                } else {
                    // Fatal on failure, because the next line reads the tooltip through the
                    // editor. That tooltip must quote the text just as typed, with its comma or
                    // full-width characters.
                    ASSERT_TRUE(editor && editor->isVisible()) << "taken as " << marker->tempoAndTimeSignature().toStdString();
                    EXPECT_TRUE(editor->toolTip().contains(typed)) << editor->toolTip().toStdString();
                    EXPECT_EQ(marker->tempoAndTimeSignature(), QStringLiteral("120 4/4"));
                }
                // A refused editor is still open and an accepted one may still be waiting for
                // deletion. The next double click must not meet either of them, so the loop waits
                // until the pointer is null.
                if (editor) {
                    QTest::keyClick(editor, Qt::Key_Escape);
                    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }, 5000));
                }
            }
        }
    }
}

TEST_F(EditableLabelTest, VolumeTextSelectsTheNumberWithoutItsUnit)
{
    auto* volume = new PropertyAccessor(bus, "volume");
    volume->setValue(-6.0f);
    label->setPropertyAccessor(volume);
    ASSERT_TRUE(label->text().endsWith(QStringLiteral(" dB")));
    PropertyAccessorPopupLineEdit* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->text().startsWith(QStringLiteral("-6")));
    ASSERT_TRUE(editor->text().endsWith(QStringLiteral(" dB")));
    // The expected selection is cut from the editor's own text at the unit, so the test does not
    // depend on how many decimals are shown.
    EXPECT_EQ(editor->selectedText(), editor->text().left(editor->text().indexOf(QStringLiteral(" dB"))));
    QTest::keyClick(editor, Qt::Key_Escape);
}

// The editor opens on the tool's own text ("-1.125 dB"): confirmed as it is, it leaves the value in
// every notation, also where the point groups thousands; typed there, a point before three digits is
// refused with both readings named, and the decimal comma reads.
TEST_F(EditableLabelTest, TheValuesOwnTextConfirmedLeavesItAndAPointThatMayGroupThousandsIsRefused)
{
    auto* volume = new PropertyAccessor(bus, "volume");
    label->setPropertyAccessor(volume);
    // Under de_DE "-2.250" could mean -2.25 or -2250 and is refused. "-2.25" has only two digits
    // after the point and "0.500" a lone zero before it, so neither can be grouped thousands and
    // both are read as decimals. Under C and ja_JP it is "-2,250" that is refused. The values are
    // exact in binary, so they are compared without a tolerance.
    const struct
    {
        const char* typed; // null: the text the editor opens with, confirmed
        float de; // stored under de_DE; NaN: refused
        float c; // under C and ja_JP
    } cases[] = {
        { nullptr, -1.125f, -1.125f },
        { "-2.250", NAN, -2.25f },
        { "-2,250", -2.25f, NAN },
        { "-2.25", -2.25f, -2.25f },
        { "0.500", 0.5f, 0.5f },
    };
    for (const char* name : { "C", "de_DE.UTF-8", "ja_JP.UTF-8" }) {
        SCOPED_TRACE(name);
        const typed_notation::LocaleScope scope(name);
        const bool de = QByteArray(name).startsWith("de");
        for (const auto& c : cases) {
            for (const bool wide : { false, true }) {
                // With nothing typed there is nothing to widen; the second round would only repeat
                // the first.
                if (!c.typed && wide)
                    continue;
                const QString typed = c.typed
                    ? (wide ? typed_notation::fullWidth(QString::fromLatin1(c.typed)) : QString::fromLatin1(c.typed))
                    : QString();
                SCOPED_TRACE(c.typed ? typed.toStdString() : "as opened");
                // None of the typed rows gives this value, so an entry that was silently dropped
                // cannot pass as accepted.
                volume->setValue(-1.125f);
                QPointer<PropertyAccessorPopupLineEdit> editor = openEditor();
                ASSERT_NE(editor, nullptr);
                EXPECT_EQ(editor->text(), QStringLiteral("-1.125 dB"));
                // For the row without typed text the editor is left untouched, and Return confirms
                // what it opened with.
                if (c.typed) {
                    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
                    for (const QChar ch : typed) {
                        if (ch.unicode() < 0x7f) {
                            QTest::keyClick(editor, ch.toLatin1());
                        } else {
                            QInputMethodEvent commit;
                            commit.setCommitString(QString(ch));
                            QCoreApplication::sendEvent(editor, &commit);
                        }
                    }
                }
                QTest::keyClick(editor, Qt::Key_Return);
                const float expected = de ? c.de : c.c;
                // NaN is unequal even to itself, so the mark for a refused entry has to be found
                // with isnan.
                if (std::isnan(expected)) {
                    ASSERT_TRUE(editor && editor->isVisible()) << "taken as " << volume->value().toFloat();
                    EXPECT_TRUE(editor->toolTip().contains(typed)) << editor->toolTip().toStdString();
                    // The only row refused under de_DE is "-2.250", so the message must also name
                    // the grouped reading, 2250.
                    if (de) {
                        EXPECT_TRUE(editor->toolTip().contains(QStringLiteral("2250"))) << editor->toolTip().toStdString();
                    }
                    EXPECT_EQ(volume->value().toFloat(), -1.125f);
                    QTest::keyClick(editor, Qt::Key_Escape);
                } else {
                    EXPECT_TRUE(editor.isNull() || !editor->isVisible())
                        << "refused: " << (editor ? editor->toolTip().toStdString() : "");
                    EXPECT_EQ(volume->value().toFloat(), expected);
                }
                EXPECT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }, 5000));
            }
        }
    }
}

TEST_F(EditableLabelTest, ReadOnlyOrSlowPressesOpenNothing)
{
    // A short interval keeps the waits below brief. The setting belongs to the whole application,
    // so the last line sets 400 again for the tests that follow.
    QApplication::setDoubleClickInterval(30);
    label->setPropertyAccessor(new ReadOnlyAccessor(marker, "tempoAndTimeSignature"));
    doubleClick(QPointF(100, 52));
    EXPECT_EQ(label->editor(), nullptr);
    // The presses on the read-only label must have expired first, or the next press could count as
    // the second of a pair.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !label->isDoubleClickPending(); }));

    label->setPropertyAccessor(new PropertyAccessor(marker, "tempoAndTimeSignature"));
    press(QPointF(100, 52));
    release(QPointF(100, 52));
    // Shows that the first click did start a pair; without this, the wait below would pass at once
    // and prove nothing. The press after the wait is then a new first press.
    ASSERT_TRUE(label->isDoubleClickPending());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !label->isDoubleClickPending(); }));
    press(QPointF(100, 52));
    release(QPointF(100, 52));
    EXPECT_EQ(label->editor(), nullptr);
    QApplication::setDoubleClickInterval(400);
}

// Only what Qt judges a double click, both presses on the label and without the selection's
// modifiers, renames; every other press goes on to the item beneath, which builds the selection.
TEST_F(EditableLabelTest, OnlyAPlainDoubleClickOnTheLabelOpensTheEditor)
{
    // The item the label names, beneath it: it counts the presses that reach it (a double click
    // reaches it as a press too).
    class Beneath : public QGraphicsRectItem
    {
    public:
        using QGraphicsRectItem::QGraphicsRectItem;
        int presses = 0;

    protected:
        // Counts, then hands the event to the base class, so that selecting works as in an
        // ordinary item.
        void mousePressEvent(QGraphicsSceneMouseEvent* event) override
        {
            ++presses;
            QGraphicsRectItem::mousePressEvent(event);
        }
    };
    // Spans x 20 to 380 and y 30 to 74, so it lies under both labels and also under the free point
    // (300, 70) clicked at the end of a rename.
    auto* beneath = new Beneath(QRectF(20, 30, 360, 44));
    beneath->setFlag(QGraphicsItem::ItemIsSelectable);
    beneath->setZValue(-1);
    scene->addItem(beneath);
    // A second label beside the first, as the names of two neighbouring items.
    auto* neighbour = new EditableSimpleLabelGraphicsItem;
    // Begins 2 to the right of the first label's edge at 160. The points 159 and 163 are thus only
    // 4 apart but on different labels, so it is the change of label that decides that case, not
    // the distance.
    neighbour->setGeometry(QRectF(162, 40, 120, 24));
    scene->addItem(neighbour);
    label->setPropertyAccessor(new PropertyAccessor(marker, "tempoAndTimeSignature"));
    neighbour->setPropertyAccessor(new PropertyAccessor(marker, "tempoAndTimeSignature"));

    const QPointF onLabel(100, 52);
    struct Case
    {
        const char* what;
        QPointF first;
        QPointF second;
        Qt::KeyboardModifiers modifiers;
        bool renames;
    };
    const Case cases[] = {
        { "a double click", onLabel, onLabel, {}, true },
        { "a second press beyond the double-click distance", QPointF(50, 52), QPointF(150, 52), {}, false },
        { "a Ctrl double click", onLabel, onLabel, Qt::ControlModifier, false },
        { "a Shift double click", onLabel, onLabel, Qt::ShiftModifier, false },
        { "a double click whose second press is on the neighbouring label", QPointF(159, 52), QPointF(163, 52), {},
            false },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.what);
        beneath->presses = 0;
        // Two clicks as quick as a double click, through the platform's input, which judges
        // the distance and the time between the presses as it always does.
        for (const QPointF& at : { each.first, each.second }) {
            // The event needs the position both in the window and on the screen. Each event is
            // stamped 1 ms after the one before, which puts the two presses 2 ms apart, well
            // within a double click.
            const QPoint local = windowPoint(at);
            const QPointF global = window()->mapToGlobal(local);
            qt_handleMouseEvent(window(), local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                each.modifiers, ++QTest::lastMouseTimestamp);
            qt_handleMouseEvent(window(), local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                each.modifiers, ++QTest::lastMouseTimestamp);
            QCoreApplication::processEvents();
        }
        // The next case's first press is no second one of this case.
        QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
        EXPECT_EQ(label->editor() != nullptr, each.renames);
        EXPECT_EQ(neighbour->editor(), nullptr);
        // A rename takes the second press; otherwise both reach the item beneath.
        EXPECT_EQ(beneath->presses, each.renames ? 1 : 2);
        if (PropertyAccessorPopupLineEdit* editor = label->editor()) {
            QTest::keyClick(editor, Qt::Key_Escape);
            // The click below must not arrive while the popup is still open, as it could go there
            // instead of to the window.
            ASSERT_TRUE(QTest::qWaitFor([this] { return label->editor() == nullptr; }));
            // The popup took the double click's release: the next press elsewhere is not the label's.
            QTest::mouseClick(window(), Qt::LeftButton, {}, windowPoint(QPointF(300, 70)));
            EXPECT_EQ(beneath->presses, 2);
        }
        // A case that renames nothing can leave a label waiting for a second press. Both flags are
        // cleared so that the next case starts with a true first press.
        label->clearDoubleClickFlag();
        neighbour->clearDoubleClickFlag();
    }
}

TEST_F(EditableLabelTest, OutOfScopeShowsADash)
{
    // Only the scope answer is changed; the marker still holds "120 4/4", so the dash comes from
    // the scope and not from an empty value.
    class OutOfScope : public PropertyAccessor
    {
    public:
        using PropertyAccessor::PropertyAccessor;
        bool isScopedIn() const override { return false; }
    };
    label->setPropertyAccessor(new OutOfScope(marker, "tempoAndTimeSignature"));
    EXPECT_EQ(label->text(), QStringLiteral("-"));
    // A null accessor is allowed and empties the label, so the dash does not linger.
    label->setPropertyAccessor(nullptr);
    EXPECT_TRUE(label->text().isEmpty());
}
