// Property delegates: surface positions to property values and back through the property's
// descriptor, relative steps, resets and toggles, texts, reference values and panning.
#include "LayoutTestSupport.h"

#include "ActionCounter.h"
#include "ControlSurfaces/ControlSurfaceEditState.h"
#include "ControlSurfaces/PropertyBindingDelegate.h"
#include "LinearCurveStrategy.h"
#include "Model/AudioTrack.h"
#include "Model/AutomationCurve.h"
#include "Model/AutomationTrack.h"
#include "Model/BoolPropertyDescriptor.h"
#include "Model/EnumPropertyDescriptor.h"
#include "Model/EventAutomatableProperties.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Model/IntPropertyDescriptor.h"
#include "Model/MixerBusPanner.h"
#include "Model/Timeline.h"
#include "PropertyAccessor.h"
#include "UndoStack.h"

namespace {

// Properties of every descriptor kind, with their descriptors: a level from 0 to 10 on a
// straight curve, a count from 0 to 4, five reversed choices numbered from 1, and a flag.
class SurfaceTarget : public QObject, public PropertyAccessorInterface
{
    Q_OBJECT
    Q_INTERFACES(PropertyAccessorInterface)
    Q_PROPERTY(float level READ level WRITE setLevel NOTIFY changed)
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY changed)
    Q_PROPERTY(int choice READ choice WRITE setChoice NOTIFY changed)
    Q_PROPERTY(bool flag READ flag WRITE setFlag NOTIFY changed)
public:
    SurfaceTarget()
    {
        // The level's origin is 1 while its field starts at 0, so a reset can be told apart from a
        // level nobody has touched.
        addDescriptor("level",
            new FloatPropertyDescriptor(
                QStringLiteral("Level"), 1.0f, std::make_shared<LinearCurveStrategy>(0.0f, 10.0f), 0));
        addDescriptor("count", new IntPropertyDescriptor(QStringLiteral("Count"), 0, 0, 4, false, QString()));
        addDescriptor("choice",
            new EnumPropertyDescriptor(QStringLiteral("Choice"), 1, { "a", "b", "c", "d", "e" }, 1, true));
        addDescriptor("flag", new BoolPropertyDescriptor(QStringLiteral("Flag"), false));
    }
    // An unknown name gives null. The tests with "noSuchProperty" and "monoPan" rely on this to
    // get a delegate without an accessor.
    PropertyDescriptor* descriptor(const QByteArray& name) const override { return mDescriptors.value(name); }
    PropertyAccessor* createPropertyAccessor(const QByteArray& name, QObject* parent) override
    {
        return new PropertyAccessor(this, name, parent);
    }
    void addDescriptor(const QByteArray& name, PropertyDescriptor* descriptor) override
    {
        // The parent owns the descriptor and deletes it with the target; the hash holds plain
        // pointers. Adding a name twice replaces the entry, but the earlier descriptor lives on as
        // a child.
        descriptor->setParent(this);
        mDescriptors.insert(name, descriptor);
    }

    float level() const { return mLevel; }
    // Like the other setters, this neither limits the value nor compares it with the old one, so
    // setting an equal value notifies as well.
    void setLevel(float v)
    {
        mLevel = v;
        emit changed();
    }
    int count() const { return mCount; }
    void setCount(int v)
    {
        mCount = v;
        emit changed();
    }
    int choice() const { return mChoice; }
    void setChoice(int v)
    {
        mChoice = v;
        emit changed();
    }
    bool flag() const { return mFlag; }
    void setFlag(bool v)
    {
        mFlag = v;
        emit changed();
    }

signals:
    // One signal serves all four properties, so a change of one also notifies whoever watches
    // another.
    void changed();

private:
    QHash<QByteArray, PropertyDescriptor*> mDescriptors;
    float mLevel = 0.0f;
    int mCount = 0;
    int mChoice = 1;
    bool mFlag = false;
};

class PropertyBindingDelegateTest : public LayoutTest
{
protected:
    // A delegate of the class bound to a property of the target, with the usual settings.
    template <typename Delegate = PropertyBindingDelegate>
    std::unique_ptr<Delegate> bound(const QByteArray& property)
    {
        // The delegate is built from a plain pointer to its link. Holding links by unique_ptr
        // keeps their addresses when the vector grows, and as fixture members they outlive the
        // delegates, which are locals of the test bodies.
        links.push_back(std::make_unique<DirectPropertyLink>(&target, property));
        auto delegate = std::make_unique<Delegate>(links.back().get());
        delegate->setEditState(&state);
        // The delegate is bound before the caller can attach a spy, so whatever this bind sends
        // goes unseen. Tests that check the value sent on binding therefore call bind() again.
        delegate->bind();
        return delegate;
    }

    static QVariant lastSent(const QSignalSpy& spy)
    {
        return spy.isEmpty() ? QVariant() : spy.last().first();
    }

    SurfaceTarget target;
    ControlSurfaceEditState state;
    std::vector<std::unique_ptr<DirectPropertyLink>> links;
};

} // namespace

TEST_F(PropertyBindingDelegateTest, PositionsBecomeValuesThroughTheDescriptorAndValuesGoBackAsPositions)
{
    auto level = bound("level");
    QSignalSpy levelSent(level.get(), &ControlSurfaceBindingDelegate::controlValueChanged);
    level->setValueFromControl(0.5f);
    EXPECT_FLOAT_EQ(target.level(), 5.0f);
    EXPECT_FLOAT_EQ(lastSent(levelSent).toFloat(), 0.5f);

    auto count = bound("count");
    QSignalSpy countSent(count.get(), &ControlSurfaceBindingDelegate::controlValueChanged);
    // On a range from 0 to 4, 0.6 is 2.4 and becomes 2. The surface gets back the position of the
    // stored value, 2 of 4 or 0.5, and not the position it sent.
    count->setValueFromControl(0.6f);
    EXPECT_EQ(target.count(), 2);
    EXPECT_FLOAT_EQ(lastSent(countSent).toFloat(), 0.5f);

    auto choice = bound("choice");
    QSignalSpy choiceSent(choice.get(), &ControlSurfaceBindingDelegate::controlValueChanged);
    // The choices are reversed, so the bottom position is the last number, 5, and the top is 1.
    // The positions sent back are reversed again and match the input.
    choice->setValueFromControl(0.0f);
    EXPECT_EQ(target.choice(), 5);
    EXPECT_FLOAT_EQ(lastSent(choiceSent).toFloat(), 0.0f);
    choice->setValueFromControl(1.0f);
    EXPECT_EQ(target.choice(), 1);
    EXPECT_FLOAT_EQ(lastSent(choiceSent).toFloat(), 1.0f);

    auto flag = bound("flag");
    QSignalSpy flagSent(flag.get(), &ControlSurfaceBindingDelegate::controlValueChanged);
    // A position of 0.5 already counts as on, and a flag goes back to the surface as a bool, not
    // as a position.
    flag->setValueFromControl(0.5f);
    EXPECT_TRUE(target.flag());
    EXPECT_EQ(lastSent(flagSent), QVariant(true));
}

TEST_F(PropertyBindingDelegateTest, WithoutATargetEveryInputIsIgnoredAndTheSurfaceGetsNoValue)
{
    auto missing = bound("noSuchProperty");
    QSignalSpy sent(missing.get(), &ControlSurfaceBindingDelegate::controlValueChanged);
    missing->bind();
    missing->setValueFromControl(0.7f);
    missing->setValueFromDeltaControl(3);
    // The one signal comes from the second bind; the position and the ticks after it must add
    // none.
    ASSERT_EQ(sent.count(), 1);
    EXPECT_FALSE(sent.first().first().isValid());
    EXPECT_EQ(missing->accessor(), nullptr);
    // A delegate with no link at all has to behave like one whose link finds no property.
    PropertyBindingDelegate unlinked(nullptr);
    QSignalSpy none(&unlinked, &ControlSurfaceBindingDelegate::controlValueChanged);
    unlinked.bind();
    ASSERT_EQ(none.count(), 1);
    EXPECT_FALSE(none.first().first().isValid());
}

TEST_F(PropertyBindingDelegateTest, DiscreteStepsNeedTwentyTicksAndADirectionChangeCountsAnew)
{
    auto flag = bound("flag");
    for (int tick = 0; tick < 19; ++tick)
        flag->setValueFromDeltaControl(1);
    EXPECT_FALSE(target.flag());
    flag->setValueFromDeltaControl(1);
    EXPECT_TRUE(target.flag());
    // These 19 ticks are dropped by the turn that follows. The tick down and the 19 after it make
    // 20, which is one step to false. Were the ticks simply summed, the balance would be -1 and
    // the flag would stay true.
    for (int tick = 0; tick < 19; ++tick)
        flag->setValueFromDeltaControl(1);
    flag->setValueFromDeltaControl(-1);
    EXPECT_TRUE(target.flag());
    for (int tick = 0; tick < 19; ++tick)
        flag->setValueFromDeltaControl(-1);
    EXPECT_FALSE(target.flag());

    // Ten ticks a step where the device says so; halves round away from zero.
    state.ticksPerStep = 10;
    auto count = bound("count");
    // Each 2.5 counts as 3, so four of them make 12 and complete one step of ten. Rounded to 2,
    // they would reach 8 and the count would stay 0.
    for (int tick = 0; tick < 4; ++tick)
        count->setValueFromDeltaControl(2.5);
    EXPECT_EQ(target.count(), 1);
    // A reversed enumeration turns the other way.
    auto choice = bound("choice");
    // Choice 1 sits at the top position, so ten ticks up have nowhere to go, and ten ticks down
    // lead to choice 2.
    for (int tick = 0; tick < 10; ++tick)
        choice->setValueFromDeltaControl(1);
    EXPECT_EQ(target.choice(), 1);
    for (int tick = 0; tick < 10; ++tick)
        choice->setValueFromDeltaControl(-1);
    EXPECT_EQ(target.choice(), 2);
}

TEST_F(PropertyBindingDelegateTest,
    AVPotStepsThroughCoarseOrWithControlFineStepsAndResyncsOnlyAfterOutsideChanges)
{
    target.setLevel(5.0f);
    auto level = bound("level");
    // A coarse tick is 1/400 of the range of 10, or 0.025, so three ticks lead from 5 to 5.075.
    // With Control held a tick is 1/2000, or 0.005, and three more lead to 5.09.
    level->setValueFromDeltaControl(3);
    EXPECT_NEAR(target.level(), 5.0f + 3 * 10.0f / 400, 1e-5);
    state.setModifierPressed(ControlSurfaceEditState::ModifierControl, true);
    level->setValueFromDeltaControl(3);
    EXPECT_NEAR(target.level(), 5.0f + 3 * 10.0f / 400 + 3 * 10.0f / 2000, 1e-5);
    state.setModifierPressed(ControlSurfaceEditState::ModifierControl, false);
    // A change made elsewhere moves the steps to the new value.
    target.setLevel(2.0f);
    // The step starts from the value set outside and gives 2.025. Had the delegate kept its own
    // position, it would give 5.115.
    level->setValueFromDeltaControl(1);
    EXPECT_NEAR(target.level(), 2.0f + 10.0f / 400, 1e-5);
    // The ends hold, unless the delegate wraps (a surround direction), where the top is the bottom.
    target.setLevel(10.0f);
    level->setValueFromDeltaControl(1);
    EXPECT_FLOAT_EQ(target.level(), 10.0f);
    level->setWraps(true);
    // With wrapping, 10 and 0 are the same point, so one tick up from 10 gives 0.025. Two ticks
    // down then pass that point and end at 9.975.
    level->setValueFromDeltaControl(1);
    EXPECT_NEAR(target.level(), 10.0f / 400, 1e-5);
    level->setValueFromDeltaControl(-2);
    EXPECT_NEAR(target.level(), 10.0f - 10.0f / 400, 1e-5);
}

TEST_F(PropertyBindingDelegateTest, ResetsFireOnEveryValueAndTogglesFlipTheFlag)
{
    target.setLevel(7.0f);
    auto reset = bound<PropertyResetBindingDelegate>("level");
    QSignalSpy sent(reset.get(), &ControlSurfaceBindingDelegate::controlValueChanged);
    // A release and a tick reset the level just as a press does. The level is moved away before
    // each one, so that every reset shows, and the surface is sent nothing for any of them.
    reset->setValueFromControl(true);
    EXPECT_FLOAT_EQ(target.level(), 1.0f);
    target.setLevel(3.0f);
    reset->setValueFromControl(false);
    EXPECT_FLOAT_EQ(target.level(), 1.0f);
    target.setLevel(3.0f);
    reset->setValueFromDeltaControl(-1);
    EXPECT_FLOAT_EQ(target.level(), 1.0f);
    EXPECT_EQ(sent.count(), 0);

    auto toggle = bound<PropertyToggleBindingDelegate>("flag");
    toggle->setValueFromControl(true);
    EXPECT_TRUE(target.flag());
    // A single tick flips the flag here; the count of twenty ticks for discrete steps does not
    // apply to a toggle.
    toggle->setValueFromDeltaControl(1);
    EXPECT_FALSE(target.flag());
}

TEST_F(PropertyBindingDelegateTest, TextsFitTheDisplayAndReferenceValuesAreSentOncePerBind)
{
    target.setLevel(2.5f);
    auto text = bound<DisplayablePropertyBindingDelegate>("level");
    QSignalSpy sent(text.get(), &ControlSurfaceBindingDelegate::controlValueChanged);
    target.setLevel(7.25f);
    ASSERT_FALSE(sent.isEmpty());
    const QString shown = lastSent(sent).toString();
    EXPECT_LE(shown.size(), 6);
    // The expected text is asked of the accessor and not spelt out, so the check does not depend
    // on how the descriptor formats a level.
    EXPECT_EQ(shown, text->accessor()->valueAsString(7.25f, 6).left(6));
    state.valueTextLength = 3;
    text->bind();
    EXPECT_LE(lastSent(sent).toString().size(), 3);

    // Without an accessor: nothing, or dashes for a mono panner that has no property to show.
    auto placeholder = bound<DisplayablePropertyBindingDelegate>("noSuchProperty");
    QSignalSpy blank(placeholder.get(), &ControlSurfaceBindingDelegate::controlValueChanged);
    placeholder->bind();
    EXPECT_FALSE(lastSent(blank).isValid());
    // The length goes back to 6 because the dashes below are expected to fill the whole display.
    state.valueTextLength = 6;
    auto mono = bound<DisplayablePannerBindingDelegate>("monoPan");
    QSignalSpy dashes(mono.get(), &ControlSurfaceBindingDelegate::controlValueChanged);
    mono->bind();
    EXPECT_EQ(lastSent(dashes), QVariant(QStringLiteral("------")));

    auto reference = bound<PropertyReferenceValueBindingDelegate>("level");
    QSignalSpy referenceSent(reference.get(), &ControlSurfaceBindingDelegate::controlValueChanged);
    // This is the one signal counted below. Neither the new level nor the input from the surface
    // may send the reference again, and that input must not reach the property, which stays at 9.
    reference->bind();
    target.setLevel(9.0f);
    reference->setValueFromControl(0.9f);
    ASSERT_EQ(referenceSent.count(), 1);
    // The cast holds because the target's constructor registers a float descriptor under this
    // name. The reference is the position of the origin value, not of the present level.
    auto* descriptor = static_cast<FloatPropertyDescriptor*>(target.descriptor("level"));
    EXPECT_FLOAT_EQ(referenceSent.first().first().toFloat(),
        descriptor->controlCurve()->positionOf(descriptor->originValue(), 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(target.level(), 9.0f);
    // A flag has no reference value to offer, so the surface gets an invalid one.
    auto noReference = bound<PropertyReferenceValueBindingDelegate>("flag");
    QSignalSpy invalid(noReference.get(), &ControlSurfaceBindingDelegate::controlValueChanged);
    noReference->bind();
    EXPECT_FALSE(lastSent(invalid).isValid());
}

TEST_F(PropertyBindingDelegateTest, OneGestureOnABusIsOneUndoStepAndASecondWithoutEditsStartsAnother)
{
    MixerGroup* bus = group(QStringLiteral("Music"));
    DirectPropertyLink link(bus, "volume");
    PropertyBindingDelegate fader(&link);
    fader.setEditState(&state);
    fader.bind();
    ActionCounter* counter = ActionCounter::instance();
    // Moves on to a new action, so that the edits below cannot join one left open by the setup.
    counter->advance();
    const int before = undoCount();
    fader.setValueFromControl(0.5f);
    const float first = bus->floatPropertyValue("volume");
    // Well within the second that keeps an action open.
    fader.setValueFromControl(0.6f);
    EXPECT_EQ(undoCount(), before + 1);
    EXPECT_EQ(dataSet->undoStack()->undoText(), QStringLiteral("Set Volume"));
    // After a second without edits the counter moves on: the next move is a step of its own.
    const int action = counter->count();
    // Waits for the counter to move by itself instead of sleeping for a fixed time; three seconds
    // leave room for a slow run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter->count() != action; }, 3000));
    fader.setValueFromControl(0.7f);
    EXPECT_EQ(undoCount(), before + 2);
    // The first undo takes back 0.7 and returns to the volume of 0.6, which differs from the one
    // noted at 0.5. The second takes back both earlier moves at once and ends at the starting
    // volume of 0.
    dataSet->undoStack()->undo();
    EXPECT_NE(bus->floatPropertyValue("volume"), first);
    dataSet->undoStack()->undo();
    EXPECT_FLOAT_EQ(bus->floatPropertyValue("volume"), 0.0f);
}

TEST_F(PropertyBindingDelegateTest, APannerDelegateDrivesThePropertyOfTheBussOutputFormat)
{
    MixerGroup* bus = group(QStringLiteral("Music"));
    MixerBusPanner* panner = bus->panner();
    ASSERT_NE(panner, nullptr);
    // The outer link names a surround property and has no object yet. The delegate uses it to find
    // the bus, while the inner delegate works through a second link, the panner link, whose target
    // and property name depend on the output format.
    DirectPropertyLink outer(nullptr, "surroundPanDirection");
    // The panner delegate becomes the parent of the inner one and so deletes it; the inner one is
    // also moved from the outer link to the panner link.
    PannerBindingDelegate pan(new PropertyBindingDelegate(&outer));
    pan.setEditState(&state);
    EXPECT_EQ(pan.inner()->parent(), &pan);
    EXPECT_EQ(pan.inner()->link(), pan.pannerLink());
    pan.bind();
    EXPECT_EQ(pan.pannerLink()->target(), nullptr);
    EXPECT_TRUE(pan.pannerLink()->propertyName().isEmpty());
    outer.setObject(bus);
    edit([&] {
        panner->setOutputFormatOverridden(true);
        panner->setOverridingOutputFormat(MixerEffect::Stereo);
    });
    // The target is the bus's panner and not the bus, and the stereo format replaces the name that
    // the outer link was given.
    EXPECT_EQ(pan.pannerLink()->target(), panner);
    EXPECT_EQ(pan.pannerLink()->propertyName(), QByteArray("stereoPan"));
    EXPECT_FALSE(pan.inner()->wraps());
    EXPECT_NE(pan.inner()->accessor(), nullptr);
    // Changing the format redirects the bound delegate without another bind. Wrapping is switched
    // on with it, since a direction has no ends.
    edit([&] { panner->setOverridingOutputFormat(MixerEffect::Surround); });
    EXPECT_EQ(pan.pannerLink()->propertyName(), QByteArray("surroundPanDirection"));
    EXPECT_TRUE(pan.inner()->wraps());
    QSignalSpy sent(&pan, &ControlSurfaceBindingDelegate::controlValueChanged);
    pan.setValueFromControl(0.25f);
    EXPECT_FALSE(sent.isEmpty());
    EXPECT_NEAR(lastSent(sent).toFloat(), 0.25f, 0.01f);
    edit([&] { panner->setOverridingOutputFormat(MixerEffect::Mono); });
    EXPECT_EQ(pan.pannerLink()->propertyName(), QByteArray("monoPan"));
    // Mono keeps a property name but has no accessor behind it, which is the case where the
    // displayable panner delegate above shows dashes.
    EXPECT_EQ(pan.inner()->accessor(), nullptr);
}

TEST_F(PropertyBindingDelegateTest, AutomationOverTwoParametersShowsDashes)
{
    Event* shown = event(QStringLiteral("Shot"));
    Parameter* p = addParameter(shown, QStringLiteral("P"));
    // An event property, automated on the event's master track.
    AutomatableObject* bus = shown->automatableProperties();
    ASSERT_NE(bus, nullptr);
    DirectPropertyLink link(bus, "dopplerScale");
    DisplayablePropertyBindingDelegate text(&link);
    text.setEditState(&state);
    QSignalSpy sent(&text, &ControlSurfaceBindingDelegate::controlValueChanged);
    AutomationTrack* automation = nullptr;
    // The track is created with the first curve and used again for the next, so both curves
    // automate the same property, each over its own parameter.
    auto addCurve = [&](Parameter* parameter) {
        edit([&] {
            if (!automation)
                automation = bus->createAutomationTrack(QStringLiteral("dopplerScale"));
            // A failed assertion leaves only the inner lambda; the test body goes on after it.
            ASSERT_NE(automation, nullptr);
            ManagedObjectPtr curve = createNewObject(bus, QStringLiteral("AutomationCurve"));
            // The list belongs to the fixture and keeps a pointer to the curve after the local one
            // is gone.
            held.append(curve);
            static_cast<AutomationCurve*>(curve.data())
                ->setParameterAndAutomationTrack(parameter, automation);
        });
    };
    // With a curve over the timeline alone, there is still one value to show.
    addCurve(shown->timeline());
    text.bind();
    EXPECT_NE(lastSent(sent), QVariant(QStringLiteral("------")));
    EXPECT_FALSE(lastSent(sent).toString().isEmpty());
    // With a second parameter the property no longer has one value to show, so the text becomes
    // six dashes, the display length when the edit state is left as it starts.
    addCurve(p);
    text.bind();
    EXPECT_EQ(lastSent(sent), QVariant(QStringLiteral("------")));
}

#include "PropertyBindingDelegateTest.moc"
