#include "../commands/TimelineTestSupport.h"

#include "Transport/TimeCodeLabel.h"

#include <QSignalSpy>
#include <QVBoxLayout>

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

TEST_F(TimeCodeLabelTest, NumbersCommitClampedAndTextThatIsNoNumberNever)
{
    TimeCodeLabel* field = shownField(axis, TimeCodeLabel::NumberMode);
    field->setValue(1.0);
    QSignalSpy finished(field, &QLineEdit::editingFinished);
    typeOver(field, QStringLiteral("-"));
    EXPECT_EQ(field->text(), "-");
    QTest::keyClick(field, Qt::Key_Return);
    // Not a number: Enter does nothing and leaving reports nothing.
    EXPECT_TRUE(field->hasFocus());
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_EQ(finished.size(), 0);
    EXPECT_DOUBLE_EQ(field->value(), 1.0);
    // Letters are not even taken.
    typeOver(field, QStringLiteral("abc"));
    EXPECT_EQ(field->text(), "-");

    typeOver(field, QStringLiteral("-42.5"));
    QTest::keyClick(field, Qt::Key_Up);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_DOUBLE_EQ(field->value(), -10.0);
    EXPECT_EQ(field->text(), "-10");
}
