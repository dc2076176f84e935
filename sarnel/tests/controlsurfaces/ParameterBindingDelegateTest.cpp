// The transport delegates: time texts, the jog wheel over the cursor of the parameter in
// view, Play and Stop without an audition, and the parameter brought into view.
#include "LayoutTestSupport.h"

#include "ControlSurfaces/ParameterBindingDelegate.h"
#include "Model/Ruler.h"
#include "Model/Timeline.h"

namespace {

class ParameterBindingDelegateTest : public LayoutTest
{
protected:
    // Gives the newest value sent. No signal at all reads as an invalid value too, just like an
    // invalid value that was sent.
    static QVariant lastSent(const QSignalSpy& spy)
    {
        return spy.isEmpty() ? QVariant() : spy.last().first();
    }
};

} // namespace

TEST_F(ParameterBindingDelegateTest, TimeTextsShowHoursMinutesSecondsAndTheNearestMillisecond)
{
    // The ten digits are three for hours, two for minutes, two for seconds and three for
    // milliseconds: 3725.25 is 001 02 05 250. Rounding carries upwards, so 59.9996 becomes one
    // full minute, and hours start again at 000 after 999.
    const std::pair<double, const char*> cases[] = {
        { 3725.25, "0010205250" },
        { 3661.001, "0010101001" },
        { 59.9996, "0000100000" },
        { 0.0, "0000000000" },
        { 1.0 * 3600 + 2 * 60 + 3.004, "0010203004" },
        { 1000.0 * 3600 + 1.5, "0000001500" },
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(ParameterBindingDelegate::timeText(seconds), QLatin1String(text)) << seconds;
}

TEST_F(ParameterBindingDelegateTest, TheTimeDisplayFollowsThePlayheadAndIsBlankWithoutAParameter)
{
    Event* shown = event(QStringLiteral("Shot"));
    Timeline* timeline = shown->timeline();
    ASSERT_NE(timeline, nullptr);
    ObjectLink link;
    ParameterBindingDelegate time(&link, nullptr, ParameterBindingDelegate::TimeText);
    QSignalSpy sent(&time, &ControlSurfaceBindingDelegate::controlValueChanged);
    time.bind();
    EXPECT_FALSE(lastSent(sent).isValid());
    // Giving the link an object is enough to send a new text; the delegate is not bound again.
    // Clearing it below blanks the time in the same way, while the Play light goes to false
    // instead of to no value.
    link.setObject(timeline);
    EXPECT_EQ(lastSent(sent), QVariant(QStringLiteral("0000000000")));
    timeline->setPlayheadPosition(3725.25);
    EXPECT_EQ(lastSent(sent), QVariant(QStringLiteral("0010205250")));
    // The lights of an event without an audition are off.
    ParameterBindingDelegate play(&link, nullptr, ParameterBindingDelegate::Play);
    QSignalSpy playSent(&play, &ControlSurfaceBindingDelegate::controlValueChanged);
    play.bind();
    EXPECT_EQ(lastSent(playSent), QVariant(false));
    link.clearObject();
    EXPECT_FALSE(lastSent(sent).isValid());
    EXPECT_EQ(lastSent(playSent), QVariant(false));
    ParameterBindingDelegate stop(&link, nullptr, ParameterBindingDelegate::Stop);
    QSignalSpy stopSent(&stop, &ControlSurfaceBindingDelegate::controlValueChanged);
    stop.bind();
    EXPECT_EQ(lastSent(stopSent), QVariant(false));
    // The link is empty here, so these presses only have to return without doing harm; no
    // expectation follows them.
    play.setValueFromControl(true);
    stop.setValueFromControl(true);
    stop.setValueFromControl(false);
}

TEST_F(ParameterBindingDelegateTest, TheJogMovesTheCursorFromThePlayheadByItsScale)
{
    Event* shown = event(QStringLiteral("Shot"));
    Parameter* p = addParameter(shown, QStringLiteral("P"));
    ASSERT_NE(p->ruler(), nullptr);
    // The range bounds the cursor and the ratio sets the size of a tick. With 0.01, three ticks
    // move it by 0.15, so one tick is 0.05.
    p->ruler()->setRange(0.0, 10.0);
    p->ruler()->setScaleRatio(0.01);
    p->setPlayheadPosition(4.0);
    ObjectLink link;
    link.setObject(p);
    ParameterBindingDelegate jog(&link, nullptr, ParameterBindingDelegate::Scrub);
    jog.bind();
    jog.setValueFromDeltaControl(3);
    EXPECT_NEAR(p->cursorPosition(), 4.15, 1e-9);
    // From the playhead, not from the cursor.
    p->setPlayheadPosition(2.0);
    jog.setValueFromDeltaControl(3);
    EXPECT_NEAR(p->cursorPosition(), 2.15, 1e-9);
    // A thousand ticks would go 50 to either side of the playhead at 2.0, so the cursor stops at
    // the ends of the range, 0 and 10.
    jog.setValueFromDeltaControl(-1000);
    EXPECT_NEAR(p->cursorPosition(), 0.0, 1e-9);
    jog.setValueFromDeltaControl(1000);
    EXPECT_NEAR(p->cursorPosition(), 10.0, 1e-9);
}

TEST_F(ParameterBindingDelegateTest, APotButtonBringsItsParameterIntoViewAndItsLightSaysSo)
{
    Event* shown = event(QStringLiteral("Shot"));
    Parameter* p = addParameter(shown, QStringLiteral("P"));
    Parameter* q = addParameter(shown, QStringLiteral("Q"));
    EditorContext editor(mixer, nullptr);
    ObjectLink link;
    link.setObject(p);
    // The parameter to select and the editor context to select it in come through separate links,
    // so one can be present without the other.
    EditorContextLink contextLink;
    ParameterBindingDelegate select(&link, &contextLink, ParameterBindingDelegate::ParameterInView);
    QSignalSpy sent(&select, &ControlSurfaceBindingDelegate::controlValueChanged);
    select.bind();
    EXPECT_EQ(lastSent(sent), QVariant(false));
    // Without a context the press does nothing.
    select.setValueFromControl(true);
    EXPECT_EQ(editor.parameterInView(), nullptr);
    contextLink.setObject(&editor);
    select.setValueFromControl(true);
    EXPECT_EQ(editor.parameterInView(), p);
    EXPECT_EQ(lastSent(sent), QVariant(true));
    // The view is changed from outside the delegate here, and the light has to follow without a
    // press or another bind.
    editor.setParameterInView(q);
    EXPECT_EQ(lastSent(sent), QVariant(false));
}
