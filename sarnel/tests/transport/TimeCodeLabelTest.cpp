#include "../commands/TimelineTestSupport.h"

#include "Model/Timeline.h"
#include "Model/TimelineRuler.h"
#include "Transport/TimeCodeLabel.h"
#include "typed_notation.h"

#include "Transport/TransportBar.h"

#include <QDir>
#include <QInputMethodEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <optional>

namespace zevo_test_paths {
extern const char SCREENSHOT_FOLDER[];
}

class TimeCodeLabelTest : public TimelineCommandsTest
{
protected:
    void SetUp() override
    {
        TimelineCommandsTest::SetUp();
        if (HasFatalFailure())
            return;
        event = newEvent(QStringLiteral("Shot"));
        axis = gameParameter(event, QStringLiteral("Speed"), -10.0, 10.0);
        ASSERT_NE(axis, nullptr);
    }

    // A field in a shown, active window beside a second field that takes the focus away.
    TimeCodeLabel* shownField(Parameter* parameter, int mode, bool isLength = false)
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        auto* field = new TimeCodeLabel(parameter, mode, isLength, window.get());
        other = new QLineEdit(window.get());
        layout->addWidget(field);
        layout->addWidget(other);
        showActive(window.get());
        return field;
    }

    // Clicks into the field and types over it from its first character.
    static void typeOver(TimeCodeLabel* field, const QString& text)
    {
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_Home);
        if (field->displayMode() == TimeCodeLabel::NumberMode)
            QTest::keyClick(field, Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClicks(field, text);
    }

    static void typeOverWithReturn(TimeCodeLabel* field, const QString& text)
    {
        typeOver(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    Event* event = nullptr;
    GameParameter* axis = nullptr;
    std::unique_ptr<QWidget> window;
    QLineEdit* other = nullptr;
};

TEST_F(TimeCodeLabelTest, ValuesAreClampedToTheAxisAndShownInTheirShape)
{
    struct Case
    {
        bool onTimeline;
        int mode;
        bool isLength;
        double value;
        double stored;
        const char* text;
        const char* mask;
    };
    const Case cases[] = {
        // Half a millisecond carries 3599.9996 s past the hour, into the long shape.
        { true, TimeCodeLabel::TimeMode, false, 3599.9996, 3599.9996, "01:00:00", "00:00:00" },
        { true, TimeCodeLabel::TimeMode, false, 3599.9994, 3599.9994, "59:59.999", "00:00.000" },
        { true, TimeCodeLabel::TimeMode, false, 50000.0, 43200.0, "12:00:00", "00:00:00" },
        { true, TimeCodeLabel::TimeMode, false, -5.0, 0.0, "00:00.000", "00:00.000" },
        { false, TimeCodeLabel::NumberMode, false, 50.0, 10.0, "10", "" },
        { false, TimeCodeLabel::NumberMode, false, -2.25, -2.25, "-2.25", "" },
        // A length may span the whole axis, from -10 to 10, but no more and never less than 0.
        { false, TimeCodeLabel::NumberMode, true, 15.0, 15.0, "15", "" },
        { false, TimeCodeLabel::NumberMode, true, 25.0, 20.0, "20", "" },
        { false, TimeCodeLabel::NumberMode, true, -1.0, 0.0, "0", "" },
    };
    for (const Case& row : cases) {
        TimeCodeLabel field(
            row.onTimeline ? static_cast<Parameter*>(event->timeline()) : axis, row.mode, row.isLength);
        field.setValue(row.value);
        EXPECT_DOUBLE_EQ(field.value(), row.stored) << row.value;
        EXPECT_EQ(field.text(), QString::fromLatin1(row.text)) << row.value;
        EXPECT_EQ(field.inputMask().section(QLatin1Char(';'), 0, 0), QString::fromLatin1(row.mask))
            << row.value;
    }
    // One field on the timeline shows one value after another, its shape changing back and forth
    // with them and with its display mode.
    TimeCodeLabel shown(event->timeline(), TimeCodeLabel::TimeMode, false);
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& row : cases) {
            if (!row.onTimeline)
                continue;
            shown.setValue(row.value);
            EXPECT_EQ(shown.text(), QString::fromLatin1(row.text)) << row.value;
            EXPECT_EQ(shown.inputMask().section(QLatin1Char(';'), 0, 0), QString::fromLatin1(row.mask)) << row.value;
        }
        shown.setDisplayMode(TimeCodeLabel::NumberMode);
        shown.setValue(2.5);
        EXPECT_EQ(shown.text(), QStringLiteral("2.5"));
        EXPECT_EQ(shown.inputMask(), QString());
        shown.setDisplayMode(TimeCodeLabel::TimeMode);
    }
    // Without an axis nothing clamps.
    TimeCodeLabel free(nullptr, TimeCodeLabel::NumberMode, false);
    free.setValue(1e6);
    EXPECT_EQ(free.text(), "1000000");
}

TEST_F(TimeCodeLabelTest, TypedTimeIsCommittedOnEnterWithOneEditingFinished)
{
    TimeCodeLabel* field = shownField(event->timeline(), TimeCodeLabel::TimeMode);
    field->setValue(2.0);
    QSignalSpy finished(field, &QLineEdit::editingFinished);
    typeOver(field, QStringLiteral("0130250"));
    EXPECT_EQ(field->text(), "01:30.250");
    EXPECT_DOUBLE_EQ(field->value(), 2.0);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(finished.size(), 1);
    EXPECT_DOUBLE_EQ(field->value(), 90.25);

    // Escape brings back the committed text, and leaving then commits nothing new.
    typeOver(field, QStringLiteral("05"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), "01:30.250");
    EXPECT_DOUBLE_EQ(field->value(), 90.25);

    // Delete zeroes the digit under the cursor; typing past the hour switches the shape.
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(field, Qt::Key_Right);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(field->text(), "00:30.250");
    EXPECT_EQ(field->cursorPosition(), 1);
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClicks(field, QStringLiteral("9"));
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(field->value(), 5430.25);
    EXPECT_EQ(field->text(), "01:30:30");
}

TEST_F(TimeCodeLabelTest, ArrowKeysStepTheGroupUnderTheCursorWithinTheAxis)
{
    TimeCodeLabel* field = shownField(event->timeline(), TimeCodeLabel::TimeMode);
    field->setValue(30.0);
    QSignalSpy finished(field, &QLineEdit::editingFinished);
    QTest::mouseClick(field, Qt::LeftButton);
    field->setCursorPosition(3);
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(field->value(), 31.0);
    EXPECT_EQ(field->cursorPosition(), 3);
    field->setCursorPosition(0);
    QTest::keyClick(field, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(field->value(), 91.0);
    // Below the start of the timeline the value stops at 0.
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_DOUBLE_EQ(field->value(), 0.0);
    EXPECT_EQ(finished.size(), 4);
    // Space jumps to the next group.
    field->setCursorPosition(0);
    QTest::keyClick(field, Qt::Key_Space);
    EXPECT_EQ(field->cursorPosition(), 3);
}

// A number typed on a parameter's axis (-10 to 10) is read in the user's notation (the decimal comma,
// full-width forms of an input method); text that is none, and a number off the axis, stay in the field
// with a red frame and a reason naming them, the value kept, where Enter did nothing and leaving dropped
// them or moved them to the axis's end without a word.
TEST_F(TimeCodeLabelTest, NumbersAreReadInTheUsersNotationAndTheRestIsRefusedVisibly)
{
    TimeCodeLabel* field = shownField(axis, TimeCodeLabel::NumberMode);
    const struct
    {
        const char* typed; // points, typed as the user's decimal separator where it is a comma
        std::optional<double> stored; // none: refused
        bool asTyped = false; // typed as it is in every locale
    } cases[] = {
        { "-2.5", -2.5 }, { "7", 7.0 }, { "10", 10.0 }, { "-10", -10.0 }, { "0.125", 0.125 },
        { "abc", std::nullopt }, { "-", std::nullopt }, { "nan", std::nullopt }, { "inf", std::nullopt },
        { "1e400", std::nullopt }, { "-42.5", std::nullopt }, { "10.5", std::nullopt }, { "2,5,1", std::nullopt },
        { "1.000", 1.0, true }, // one, or one thousand where the point groups thousands: refused there
    };
    for (const char* locale : { "C", "de_DE.UTF-8", "ja_JP.UTF-8" }) {
        SCOPED_TRACE(locale);
        const typed_notation::LocaleScope scope(locale);
        const bool comma = QByteArray(locale).startsWith("de");
        for (const auto& c : cases) {
            for (const bool wide : { false, true }) {
                QString typed = QString::fromLatin1(c.typed);
                if (comma && !c.asTyped)
                    typed.replace(QLatin1Char('.'), QLatin1Char(','));
                if (wide)
                    typed = typed_notation::fullWidth(typed);
                SCOPED_TRACE(typed.toStdString());
                field->setValue(1.0);
                QTest::mouseClick(field, Qt::LeftButton);
                QTest::keyClick(field, Qt::Key_Home);
                QTest::keyClick(field, Qt::Key_End, Qt::ShiftModifier);
                for (const QChar ch : typed) {
                    if (ch.unicode() < 0x7f) {
                        QTest::keyClick(field, ch.toLatin1());
                    } else {
                        QInputMethodEvent commit;
                        commit.setCommitString(QString(ch));
                        QCoreApplication::sendEvent(field, &commit);
                    }
                }
                ASSERT_EQ(field->text(), typed);
                QSignalSpy finished(field, &QLineEdit::editingFinished);
                QTest::keyClick(field, Qt::Key_Return);
                const bool refused = !c.stored || (c.asTyped && comma);
                if (refused) {
                    EXPECT_TRUE(field->hasFocus());
                    EXPECT_EQ(field->text(), typed);
                    EXPECT_TRUE(field->refusal().contains(typed)) << field->refusal().toStdString();
                    EXPECT_EQ(field->toolTip(), field->refusal());
                    // Leaving keeps the text and the reason, and the value as it was.
                    QTest::mouseClick(other, Qt::LeftButton);
                    EXPECT_EQ(field->text(), typed);
                    EXPECT_FALSE(field->refusal().isEmpty());
                    EXPECT_DOUBLE_EQ(field->value(), 1.0);
                } else {
                    EXPECT_FALSE(field->hasFocus());
                    EXPECT_EQ(finished.size(), 1);
                    EXPECT_TRUE(field->refusal().isEmpty()) << field->refusal().toStdString();
                    EXPECT_DOUBLE_EQ(field->value(), *c.stored);
                }
            }
        }
    }
    // A value set takes the refusal away; Escape puts the committed text back without one.
    typeOverWithReturn(field, QStringLiteral("abc"));
    ASSERT_FALSE(field->refusal().isEmpty());
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(field->refusal().isEmpty());
    EXPECT_EQ(field->text(), "1");
    EXPECT_TRUE(field->toolTip().isEmpty());
}

// Beats through a tempo map: 4/4 at 120 (bars of 2 s) from 0 s, 3/4 at 60 (bars of 3 s) from bar
// 3 at 4 s, 6/8 at 120 (bars of 1.5 s, beats of 0.25 s) from bar 5 at 10 s.
class TimeCodeBeatsTest : public TimeCodeLabelTest
{
protected:
    void SetUp() override
    {
        TimeCodeLabelTest::SetUp();
        if (HasFatalFailure())
            return;
        addTempo(0.0, 120.0f, 4, 4);
        addTempo(4.0, 60.0f, 3, 4);
        addTempo(10.0, 120.0f, 6, 8);
    }

    void addTempo(double position, float tempo, int numerator, int denominator)
    {
        TempoMarker* marker = newMarker<TempoMarker>(event, "TempoMarker", position);
        edit([&] {
            marker->setTempo(tempo);
            marker->setTimeSignature(numerator, denominator);
        });
    }
};

TEST_F(TimeCodeBeatsTest, PositionsAndLengthsShowAsBarsBeatsAndQuartersOfTheTempoInForce)
{
    TimelineRuler* ruler = event->timeline()->timelineRuler();
    ASSERT_NE(ruler, nullptr);
    struct Case
    {
        bool isLength;
        double origin;
        double value;
        const char* text;
    };
    const Case cases[] = {
        { false, 0.0, 0.0, "0001.01.01" },
        { false, 0.0, 2.75, "0002.02.03" },
        { false, 0.0, 5.0, "0003.02.01" },
        { false, 0.0, 11.75, "0006.02.01" },
        // The same second long, measured at 0 s (two beats) and at 4 s (one beat).
        { true, 0.0, 1.0, "0000.02.00" },
        { true, 4.0, 1.0, "0000.01.00" },
    };
    for (const Case& row : cases) {
        TimeCodeLabel field(event->timeline(), TimeCodeLabel::BeatsMode, row.isLength);
        field.setLengthOrigin(row.origin);
        field.setValue(row.value);
        EXPECT_EQ(field.text(), QString::fromLatin1(row.text)) << row.value;
        EXPECT_EQ(field.inputMask().section(QLatin1Char(';'), 0, 0), "x000.00.00");
    }
    // Bar 10000 of the 6/8 stretch switches to the long shape: six bar digits and the beat.
    const double bar10000 = 10.0 + 9995 * 1.5;
    TimeCodeLabel field(event->timeline(), TimeCodeLabel::BeatsMode, false);
    field.setValue(bar10000);
    EXPECT_EQ(field.text(), "010000.01");
    EXPECT_EQ(field.inputMask().section(QLatin1Char(';'), 0, 0), "x00000.00");
    field.setValue(bar10000 - 1.5);
    EXPECT_EQ(field.text(), "9999.01.01");
}

// The columns between the first and the last of an image's light pixels, -1 for none.
QPair<int, int> inkColumns(const QImage& image)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) > 90) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    return { first, last };
}

TEST_F(TimeCodeBeatsTest, EveryShapeOfTheTransportsFieldReadsWholeAtItsSize)
{
    // Before its only tempo marker an event counts bars back from it: negative bars.
    Event* later = newEvent(QStringLiteral("Later"));
    TempoMarker* marker = newMarker<TempoMarker>(later, "TempoMarker", 10.0);
    edit([&] { marker->setTempo(120.0f); });
    const double bar10000 = 10.0 + 9995 * 1.5;
    const struct {
        Event* event;
        int mode;
        double value;
    } cases[] = {
        { event, TimeCodeLabel::BeatsMode, 0.0 },
        { later, TimeCodeLabel::BeatsMode, 0.0 },
        { later, TimeCodeLabel::BeatsMode, 7.3 },
        { event, TimeCodeLabel::BeatsMode, bar10000 },
        { event, TimeCodeLabel::TimeMode, 59.999 },
    };
    int shot = 0;
    for (const auto& c : cases) {
        // The transport bar's field: its style sheet, its size hint, frameless and read-only.
        window = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(window.get());
        auto* field = new TimeCodeLabel(c.event->timeline(), c.mode, false, window.get());
        field->setFrame(false);
        field->setReadOnly(true);
        field->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        field->setStyleSheet(TimeCodeWidget::labelStyleSheet(false));
        field->setValue(c.value);
        layout->addWidget(field);
        layout->addStretch();
        showActive(window.get());
        SCOPED_TRACE(field->text().toStdString());
        const QImage image = field->grab().toImage();
        image.save(QDir(QString::fromUtf8(zevo_test_paths::SCREENSHOT_FOLDER))
                       .filePath(QStringLiteral("time_code_%1.png").arg(++shot)));
        // The same text drawn alone with the field's font, as wide as it needs: the ink it has whole.
        const QFontMetrics metrics(field->font());
        QImage alone(metrics.horizontalAdvance(field->displayText()) + 20, image.height(), QImage::Format_RGB32);
        alone.fill(Qt::black);
        {
            QPainter painter(&alone);
            painter.setFont(field->font());
            painter.setPen(Qt::white);
            painter.drawText(alone.rect(), Qt::AlignCenter, field->displayText());
        }
        const QPair<int, int> whole = inkColumns(alone);
        const QPair<int, int> shown = inkColumns(image);
        ASSERT_GE(shown.first, 0) << "the field shows text";
        // Whole: a clear column at either end, and as much ink across as the text has alone.
        EXPECT_GE(shown.first, 1);
        EXPECT_LE(shown.second, image.width() - 2);
        EXPECT_GE(shown.second - shown.first, whole.second - whole.first - 1)
            << "shown " << shown.first << ".." << shown.second << " of " << image.width() << "; alone "
            << whole.second - whole.first + 1 << " columns";
    }
}

TEST_F(TimeCodeBeatsTest, TypedBeatsCommitThroughTheTempoMapAndAllZeroGroupsNever)
{
    TimeCodeLabel* field = shownField(event->timeline(), TimeCodeLabel::BeatsMode);
    field->setValue(0.0);
    QSignalSpy finished(field, &QLineEdit::editingFinished);
    // Bar 4, beat 2 of the 3/4 stretch: 7 s and one beat of 1 s.
    typeOver(field, QStringLiteral("00040201"));
    EXPECT_EQ(field->text(), "0004.02.01");
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_DOUBLE_EQ(field->value(), 8.0);
    // Typing the bar's last digit as 0 is refused keystroke by keystroke.
    typeOver(field, QStringLiteral("0000"));
    EXPECT_NE(field->text(), "0000.02.01");
    QTest::keyClick(field, Qt::Key_Escape);
    for (const char* refused : { "0000.01.01", "0001.00.01", "0001.01.00", "-000.01.01" }) {
        const double before = field->value();
        QTest::mouseClick(field, Qt::LeftButton);
        field->setText(QString::fromLatin1(refused));
        EXPECT_FALSE(field->hasAcceptableInput()) << refused;
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(field->hasFocus()) << refused;
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_DOUBLE_EQ(field->value(), before) << refused;
    }
    // Escape leaves with the committed text: the value is still the one typed first.
    EXPECT_DOUBLE_EQ(field->value(), 8.0);
}

TEST_F(TimeCodeBeatsTest, StepsMoveTheGroupUnderTheCursorAcrossTempoChanges)
{
    TimeCodeLabel* field = shownField(event->timeline(), TimeCodeLabel::BeatsMode);
    field->setValue(2.0); // 0002.01.01
    QTest::mouseClick(field, Qt::LeftButton);
    struct Case
    {
        int cursor;
        Qt::Key key;
        const char* text;
    };
    const Case cases[] = {
        { 2, Qt::Key_Up, "0003.01.01" }, // into the 3/4 stretch at 4 s
        { 5, Qt::Key_Up, "0003.02.01" },
        { 9, Qt::Key_Up, "0003.02.02" },
        { 0, Qt::Key_Up, "0004.02.02" },
        { 0, Qt::Key_Up, "0005.01.01" }, // the 6/8 stretch begins at bar 5
        { 6, Qt::Key_Down, "0004.03.01" },
    };
    for (const Case& row : cases) {
        field->setCursorPosition(row.cursor);
        QTest::keyClick(field, row.key);
        EXPECT_EQ(field->text(), QString::fromLatin1(row.text)) << row.cursor;
        EXPECT_EQ(field->cursorPosition(), row.cursor);
    }
    // Space and "." walk bar, beat, quarter.
    field->setCursorPosition(1);
    QTest::keyClick(field, Qt::Key_Space);
    EXPECT_EQ(field->cursorPosition(), 5);
    QTest::keyClicks(field, QStringLiteral("."));
    EXPECT_EQ(field->cursorPosition(), 8);
}

TEST_F(TimeCodeLabelTest, VerticalDragsStepOverEightPixelsOrSixteenWithCtrl)
{
    TimeCodeLabel* field = shownField(event->timeline(), TimeCodeLabel::TimeMode);
    field->setValue(30.0);
    QSignalSpy finished(field, &QLineEdit::editingFinished);
    const QPoint local(4, field->height() / 2);
    QTest::mousePress(field, Qt::LeftButton, Qt::NoModifier, local);
    field->setCursorPosition(3); // seconds
    // Moves are sent as a held button sends them, each one the given pixels further.
    QPoint screen = field->mapToGlobal(local);
    struct Case
    {
        int dy; // negative is up
        Qt::KeyboardModifiers modifiers;
        double value;
    };
    const Case cases[] = {
        { -8, Qt::NoModifier, 30.0 }, // 8 pixels do not step yet
        { -1, Qt::NoModifier, 31.0 }, // the ninth does
        { 9, Qt::NoModifier, 30.0 },
        { 12, Qt::ControlModifier, 30.0 }, // 12 pixels under Ctrl are not over 16
        { 5, Qt::ControlModifier, 29.0 },
    };
    for (const Case& row : cases) {
        screen.ry() += row.dy;
        QMouseEvent move(QEvent::MouseMove, local, screen, Qt::NoButton, Qt::LeftButton, row.modifiers);
        QApplication::sendEvent(field, &move);
        EXPECT_DOUBLE_EQ(field->value(), row.value) << row.dy;
    }
    QTest::mouseRelease(field, Qt::LeftButton, Qt::NoModifier, local);
    EXPECT_EQ(finished.size(), 3);
}

// A time typed with its separators, as a designer writes it in any notation, is the time it names:
// a separator ends the group typed so far, which is read in its unit (whole minutes and seconds
// from the right, thousandths from the left), also in full-width forms from an input method.
TEST_F(TimeCodeLabelTest, ATimeTypedWithItsSeparatorsIsTheTimeItNames)
{
    TimeCodeLabel* field = shownField(event->timeline(), TimeCodeLabel::TimeMode);
    const struct
    {
        const char* typed;
        double seconds;
    } cases[] = {
        { "00:01.500", 1.5 }, { "0:01,5", 1.5 }, { "0:01.5", 1.5 }, { "1:2.25", 62.25 }, { "0130250", 90.25 },
        { ":05", 5.0 }, { "2:", 120.0 }, { "1:5:", 65.0 }, { "0:1.", 1.0 }, { "12:34.567", 754.567 }, { "0:0,05", 0.05 },
    };
    const char* locales[] = { "C", "de_DE.UTF-8", "ja_JP.UTF-8" };
    for (const char* locale : locales) {
        SCOPED_TRACE(locale);
        const typed_notation::LocaleScope scope(locale);
        for (const auto& c : cases) {
            for (const bool wide : { false, true }) {
                const QString typed = wide ? typed_notation::fullWidth(QString::fromLatin1(c.typed)) : QString::fromLatin1(c.typed);
                SCOPED_TRACE(typed.toStdString());
                field->setValue(0.0);
                QTest::mouseClick(field, Qt::LeftButton);
                QTest::keyClick(field, Qt::Key_Home);
                for (const QChar ch : typed) {
                    if (ch.unicode() < 0x7f) {
                        QTest::keyClick(field, ch.toLatin1());
                    } else {
                        QInputMethodEvent commit;
                        commit.setCommitString(QString(ch));
                        QCoreApplication::sendEvent(field, &commit);
                    }
                }
                QTest::keyClick(field, Qt::Key_Return);
                EXPECT_NEAR(field->value(), c.seconds, 1e-9) << field->text().toStdString();
            }
        }
    }
}

// A time or beats typed past the timeline's end (12 hours), or beats before its start, stay in the field
// with a red frame over the field's own look and a reason naming them, the value kept, where they were moved
// to the nearest end without a word; the ends themselves are taken. The ends in beats follow the fixture's
// tempo map: 43200 s is bar 5 at 10 s plus 28793 bars of 1.5 s and two beats of 0.25 s, bar 28798, beat 3.
TEST_F(TimeCodeBeatsTest, TimesAndBeatsTypedOffTheTimelineAreRefusedVisiblyAndItsEndsTaken)
{
    const struct
    {
        int mode;
        bool isLength;
        double shown; // the value shown first, which picks the field's shape
        const char* typed;
        std::optional<double> stored; // none: refused
    } cases[] = {
        { TimeCodeLabel::TimeMode, false, 3600.0, "12:00:00", Timeline::kEnd },
        { TimeCodeLabel::TimeMode, false, 3600.0, "11:59:59", 43199.0 },
        { TimeCodeLabel::TimeMode, false, 3600.0, "12:00:01", std::nullopt },
        { TimeCodeLabel::TimeMode, false, 3600.0, "13:00:00", std::nullopt },
        { TimeCodeLabel::TimeMode, false, 3600.0, "99:59:59", std::nullopt },
        { TimeCodeLabel::TimeMode, true, 3600.0, "12:00:00", Timeline::kEnd },
        { TimeCodeLabel::TimeMode, true, 3600.0, "12:00:01", std::nullopt },
        { TimeCodeLabel::BeatsMode, false, 20.0, "0001.01.01", 0.0 },
        { TimeCodeLabel::BeatsMode, false, 20.0, "0004.02.01", 8.0 },
        { TimeCodeLabel::BeatsMode, false, 20.0, "-001.01.01", std::nullopt },
        { TimeCodeLabel::BeatsMode, false, 20.0, "-999.06.04", std::nullopt },
        { TimeCodeLabel::BeatsMode, false, Timeline::kEnd, "028798.03", Timeline::kEnd },
        { TimeCodeLabel::BeatsMode, false, Timeline::kEnd, "028798.02", Timeline::kEnd - 0.25 },
        { TimeCodeLabel::BeatsMode, false, Timeline::kEnd, "028798.04", std::nullopt },
        { TimeCodeLabel::BeatsMode, false, Timeline::kEnd, "028799.01", std::nullopt },
        { TimeCodeLabel::BeatsMode, false, Timeline::kEnd, "099999.01", std::nullopt },
    };
    const QString ownLook = QStringLiteral("TimeCodeLabel { font: normal 20px; color: #999999; background: #1a1a1a; }");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TimeCodeLabel* field = shownField(event->timeline(), c.mode, c.isLength);
        field->setStyleSheet(ownLook);
        field->setValue(c.shown);
        QSignalSpy refusals(field, &TimeCodeLabel::refusalChanged);
        // Beats are typed as their digits, the mask stepping over the points.
        QString keys = QString::fromLatin1(c.typed);
        if (c.mode == TimeCodeLabel::BeatsMode)
            keys.remove(QLatin1Char('.'));
        typeOver(field, keys);
        ASSERT_EQ(field->text(), QString::fromLatin1(c.typed));
        QTest::keyClick(field, Qt::Key_Return);
        if (c.stored) {
            EXPECT_FALSE(field->hasFocus());
            EXPECT_NEAR(field->value(), *c.stored, 1e-6);
            EXPECT_TRUE(field->refusal().isEmpty()) << field->refusal().toStdString();
            EXPECT_EQ(field->styleSheet(), ownLook);
            continue;
        }
        EXPECT_TRUE(field->hasFocus()) << "Enter keeps what cannot be taken in the field";
        EXPECT_EQ(field->text(), QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(field->value(), c.shown);
        EXPECT_TRUE(field->refusal().contains(QString::fromLatin1(c.typed))) << field->refusal().toStdString();
        // It names the timeline's end as the field shows it.
        const QString end = QLatin1String(c.mode == TimeCodeLabel::TimeMode ? "12:00:00" : "028798.03");
        EXPECT_TRUE(field->refusal().contains(QStringLiteral("the timeline")) && field->refusal().contains(end))
            << field->refusal().toStdString();
        EXPECT_EQ(field->toolTip(), field->refusal());
        EXPECT_EQ(refusals.size(), 1);
        EXPECT_TRUE(field->styleSheet().startsWith(ownLook) && field->styleSheet().contains(QStringLiteral("#e0413a")))
            << field->styleSheet().toStdString();
        // Leaving keeps it, with its reason and the value as it was.
        QTest::mouseClick(other, Qt::LeftButton);
        EXPECT_EQ(field->text(), QString::fromLatin1(c.typed));
        EXPECT_FALSE(field->refusal().isEmpty());
        EXPECT_DOUBLE_EQ(field->value(), c.shown);
        // Escape brings back the value's text and the field's own look.
        QTest::mouseClick(field, Qt::LeftButton);
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_TRUE(field->refusal().isEmpty());
        EXPECT_EQ(field->styleSheet(), ownLook);
        EXPECT_TRUE(field->toolTip().isEmpty());
        EXPECT_DOUBLE_EQ(field->value(), c.shown);
    }
}

// A length in beats counts from nothing, any group zero, in the tempo at its origin; one that runs along the
// timeline from its origin (a duration) is refused past the timeline's end, with the ends it may take in beats,
// where it arrived cut to the end without a word; one that does not (an offset) spans no more than the timeline.
// From 43000 s in the 6/8 stretch (bars of 1.5 s, beats of 0.25 s) 200 s are left: 133 bars and 2 beats.
TEST_F(TimeCodeBeatsTest, ALengthInBeatsTypedPastTheTimelinesEndIsRefusedVisiblyAndItsEndTaken)
{
    const struct
    {
        double origin;
        bool endsOnTheAxis;
        double shown;
        const char* typed;
        std::optional<double> stored; // none: refused
        const char* end; // the end the refusal names
    } cases[] = {
        { 0.0, true, 3.0, "0002.00.00", 4.0, "" },
        { 0.0, true, 3.0, "0000.00.00", 0.0, "" },
        { 0.0, true, 3.0, "0001.03.02", 3.75, "" },
        { 43000.0, true, 3.0, "0133.02.00", 200.0, "" },
        { 43000.0, true, 3.0, "0133.01.03", 199.9375, "" },
        { 43000.0, true, 3.0, "0133.02.01", std::nullopt, "0133.02.00" },
        { 43000.0, true, 3.0, "0134.00.00", std::nullopt, "0133.02.00" },
        { 43000.0, true, 3.0, "9999.05.03", std::nullopt, "0133.02.00" },
        { 0.0, true, Timeline::kEnd, "021600.00", Timeline::kEnd, "" },
        { 0.0, true, Timeline::kEnd, "021600.01", std::nullopt, "021600.00" },
        { 0.0, true, Timeline::kEnd, "099999.01", std::nullopt, "021600.00" },
        { 43000.0, false, 3.0, "0200.00.00", 300.0, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        SCOPED_TRACE(c.origin);
        TimeCodeLabel* field = shownField(event->timeline(), TimeCodeLabel::BeatsMode, true);
        field->setLengthOrigin(c.origin);
        field->setEndsOnTheAxis(c.endsOnTheAxis);
        field->setValue(c.shown);
        typeOver(field, QString::fromLatin1(c.typed).remove(QLatin1Char('.')));
        ASSERT_EQ(field->text(), QString::fromLatin1(c.typed));
        QTest::keyClick(field, Qt::Key_Return);
        if (c.stored) {
            EXPECT_FALSE(field->hasFocus());
            EXPECT_NEAR(field->value(), *c.stored, 1e-9);
            EXPECT_TRUE(field->refusal().isEmpty()) << field->refusal().toStdString();
            continue;
        }
        EXPECT_TRUE(field->hasFocus()) << "Enter keeps what cannot be taken in the field";
        EXPECT_EQ(field->text(), QString::fromLatin1(c.typed));
        EXPECT_DOUBLE_EQ(field->value(), c.shown);
        const QString reason = field->refusal();
        EXPECT_TRUE(reason.contains(QStringLiteral("\"%1\"").arg(c.typed)) && reason.contains(QStringLiteral("the timeline"))
            && reason.contains(QStringLiteral("0000.00.00")) && reason.contains(QString::fromLatin1(c.end)))
            << reason.toStdString();
        EXPECT_EQ(field->toolTip(), reason);
        EXPECT_TRUE(field->styleSheet().contains(QStringLiteral("#e0413a")));
        QTest::mouseClick(other, Qt::LeftButton);
        EXPECT_DOUBLE_EQ(field->value(), c.shown);
        EXPECT_FALSE(field->refusal().isEmpty());
    }
}
