/*
 * Drives control-surface assignments from both ends: receiveValue() plays the control sending a
 * value in, setValue() the program sending one out, and the fakes' sent list shows what went out.
 * While output is off, setValue() only stores the value, and switching output on sends the latest.
 * The button, auto-repeat and guard classes wrap an inner assignment, so their tests feed the
 * inner one and watch the wrapper's signals and state.
 */
#include "SurfaceTestSupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(AssignmentTest, RelativeControlsEmitOnlyDeltasAndAbsoluteOnlyValues)
{
    struct Case
    {
        bool relative;
        int values;
        int deltas;
    };
    for (const Case& c : {Case{false, 1, 0}, Case{true, 0, 1}}) {
        FakeAssignment a(QVariant(1), c.relative);
        QSignalSpy values(&a, &ControlSurfaceAssignment::valueChanged);
        QSignalSpy deltas(&a, &ControlSurfaceAssignment::deltaValueChanged);
        a.receiveValue(3);
        EXPECT_EQ(values.count(), c.values) << c.relative;
        EXPECT_EQ(deltas.count(), c.deltas) << c.relative;
        EXPECT_FALSE(a.isReceiving());
    }
}

TEST(AssignmentTest, ValueSetWhileOutputIsOffIsSentOnceWhenItComesOn)
{
    FakeAssignment a;
    a.setOutputEnabled(false);
    a.setValue(0.5);
    a.setValue(0.75);
    EXPECT_TRUE(a.sent.isEmpty());
    EXPECT_EQ(a.value(), QVariant(0.75));
    a.setOutputEnabled(true);
    EXPECT_EQ(a.sent, QVariantList{0.75});
}

TEST(AssignmentTest, AValueSetWhileReceivingIsEchoedOnlyWhenTheControlAllowsIt)
{
    for (bool echoes : {false, true}) {
        FakeAssignment a(QVariant(), false, echoes);
        // The slot runs inside receiveValue(), so its setValue() falls within the emission: 0.25
        // comes in and 0.5 is stored either way, but 0.5 reaches sent just when echoes is true.
        QObject::connect(&a, &ControlSurfaceAssignment::valueChanged, &a,
                         [&a](const QVariant& v) { a.setValue(v.toDouble() * 2); });
        a.receiveValue(0.25);
        EXPECT_EQ(a.value(), QVariant(0.5));
        EXPECT_EQ(a.sent, echoes ? QVariantList{0.5} : QVariantList{}) << echoes;
        // Outside an emission the value always goes out.
        a.setValue(0.1);
        EXPECT_EQ(a.sent.last(), QVariant(0.1));
    }
}

TEST(AssignmentTest, MatchingNeedsTheSameClassAndRelativeness)
{
    FakeAssignment a, sameKind, relative(QVariant(), true);
    OtherFakeAssignment other;
    NullControlSurfaceAssignment none, otherNone;
    EXPECT_TRUE(a.matches(&sameKind));
    EXPECT_FALSE(a.matches(&relative));
    EXPECT_FALSE(a.matches(&other));
    // Null assignments match each other but not a real one, whichever side makes the comparison.
    EXPECT_FALSE(a.matches(&none));
    EXPECT_TRUE(none.matches(&otherNone));
    EXPECT_FALSE(none.matches(&a));
    EXPECT_EQ(none.description(), QStringLiteral("None"));
    EXPECT_FALSE(none.key().isValid());
    EXPECT_EQ(none.protocol(), nullptr);
}

TEST(AssignmentTest, ButtonsReportPressesOnlyAndLightTheirControl)
{
    struct Case
    {
        QVariant input;
        bool pressed;
    };
    // The button becomes the parent of inner, so inner has to be on the heap and is deleted with
    // the button. It also gives the button its key.
    auto* inner = new FakeAssignment(QVariant(QStringLiteral("note 30")));
    ControlSurfaceButtonAssignment button(inner);
    EXPECT_EQ(inner->parent(), &button);
    EXPECT_EQ(button.key(), QVariant(QStringLiteral("note 30")));
    QSignalSpy presses(&button, &ControlSurfaceAssignment::valueChanged);
    int expectedPresses = 0;
    // 0.5, 1.0 and true give one signal each, three in total, and 1.0 counts although the button
    // is already down from 0.5. Releases change isPressed() without a signal.
    for (const Case& c : {Case{0.0, false}, Case{0.5, true}, Case{1.0, true}, Case{false, false}, Case{true, true},
                          Case{0, false}}) {
        inner->receiveValue(c.input);
        EXPECT_EQ(button.isPressed(), c.pressed) << c.input.toString().toStdString();
        expectedPresses += c.pressed ? 1 : 0;
        ASSERT_EQ(presses.count(), expectedPresses);
        if (c.pressed) {
            EXPECT_EQ(presses.last().at(0), QVariant(true));
        }
    }
    // The light follows what is sent, and comes back when output is switched on again.
    button.setValue(true);
    EXPECT_TRUE(button.state());
    EXPECT_EQ(inner->sent.last(), QVariant(true));
    button.setOutputEnabled(false);
    inner->sent.clear();
    button.setValue(false);
    EXPECT_TRUE(inner->sent.isEmpty());
    button.setOutputEnabled(true);
    ASSERT_FALSE(inner->sent.isEmpty());
    EXPECT_EQ(inner->sent.last(), QVariant(false));

    ControlSurfaceButtonAssignment same(new FakeAssignment), otherKind(new OtherFakeAssignment);
    // Two buttons are compared through the controls they wrap, and a bare control doesn't match a
    // button even when it is the button's own.
    EXPECT_TRUE(button.matches(&same));
    EXPECT_FALSE(button.matches(&otherKind));
    EXPECT_FALSE(button.matches(inner));
}

TEST(AssignmentTest, AHeldAutoRepeatButtonEmitsAtPressThen400msLaterThenEvery100ms)
{
    auto* inner = new FakeAssignment;
    AutoRepeatButtonAssignment button(inner);
    QElapsedTimer clock;
    QList<qint64> times;
    QObject::connect(&button, &ControlSurfaceAssignment::valueChanged, &button,
                     [&](const QVariant&) { times.append(clock.elapsed()); });
    // Its wait() returns after the timer's slots have run, so isRepeating() and times are up to
    // date after each tick.
    QSignalSpy ticks(&button.repeatTimer(), &QTimer::timeout);
    clock.start();
    inner->receiveValue(1.0);
    EXPECT_EQ(button.repeatTimer().interval(), AutoRepeatButtonAssignment::firstRepeatDelay);
    // The first tick only switches to repeating; each later tick emits.
    ASSERT_TRUE(ticks.wait(1000));
    EXPECT_TRUE(button.isRepeating());
    EXPECT_EQ(button.repeatTimer().interval(), AutoRepeatButtonAssignment::repeatInterval);
    EXPECT_EQ(times.size(), 1);
    while (times.size() < 4)
        ASSERT_TRUE(ticks.wait(1000));
    inner->receiveValue(0.0);
    EXPECT_FALSE(button.repeatTimer().isActive());
    ASSERT_EQ(times.size(), 4);
    // The first tick emits nothing, so the second emission comes after firstRepeatDelay plus one
    // repeatInterval, together the 400. The bounds allow for timer jitter: that emission may come
    // from 395 ms up to just under 550 ms.
    const qint64 expected[] = {0, 400, 500, 600};
    for (int i = 0; i < 4; ++i) {
        EXPECT_GE(times[i], expected[i] - 5) << i;
        EXPECT_LT(times[i], expected[i] + 150) << i;
    }
    // Released: no tick comes any more.
    EXPECT_FALSE(ticks.wait(250));
    EXPECT_EQ(times.size(), 4);
}

TEST(AssignmentTest, ATouchedGuardSilencesItsDependantsUntilReleased)
{
    auto* touch = new FakeAssignment;
    ControlSurfaceAssignmentWithDependants guard(touch);
    FakeAssignment fader, display;
    // Input dependants are silenced by a touch coming in, output dependants by a value sent to the
    // guard.
    guard.addInputDependant(&fader);
    guard.addOutputDependant(&display);
    fader.setValue(0.5);
    display.setValue(QStringLiteral("abc"));
    fader.sent.clear();
    display.sent.clear();

    QSignalSpy values(&guard, &ControlSurfaceAssignment::valueChanged);
    touch->receiveValue(true);
    EXPECT_FALSE(fader.isOutputEnabled());
    EXPECT_EQ(values.count(), 1);
    // Held back while touched and sent at release, when the list holds 0.6 alone because the
    // earlier 0.5 was cleared from it.
    fader.setValue(0.6);
    EXPECT_TRUE(fader.sent.isEmpty());
    touch->receiveValue(false);
    EXPECT_TRUE(fader.isOutputEnabled());
    EXPECT_EQ(fader.sent, QVariantList{0.6});

    // Values sent to the guard reach its own control and switch the output dependants.
    guard.setValue(true);
    EXPECT_EQ(touch->sent.last(), QVariant(true));
    EXPECT_FALSE(display.isOutputEnabled());
    guard.setValue(false);
    EXPECT_TRUE(display.isOutputEnabled());
    // Nothing was set while display was off, yet switching it on sends its current value again.
    EXPECT_EQ(display.sent, QVariantList{QStringLiteral("abc")});
}
