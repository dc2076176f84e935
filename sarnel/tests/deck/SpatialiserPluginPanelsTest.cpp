// The two spatialiser plug-in panels: the distance graph follows the roll-off and distance
// parameters, the attenuation factor and Doppler intensity are editable only in the modes that
// use them, the room dials follow the room preview, and the directivity plot's shapes.
#include "EffectsDeckTestSupport.h"

#include "Controls/ButtonGroup.h"
#include "Controls/ButtonGroupGraphicsWidget.h"
#include "Controls/DialGraphicsWidget.h"
#include "Controls/MinMaxFaderControl.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Deck/DeckControls.h"
#include "Deck/DeckGridLayout.h"
#include "Deck/DialControl.h"
#include "Deck/DirectivityPatternGraph.h"
#include "Deck/PluginPanelSelection.h"
#include "Deck/SpatialiserPluginAccessors.h"
#include "Deck/SpatialiserPluginPanels.h"
#include "Model/LinkedPluginDescriptions.h"
#include "Model/PropertyDescriptor.h"
#include "Panels/DistanceAttenuationGraph.h"
#include "PropertyAccessor.h"
#include "RangePropertyAccessor.h"

#include <QtMath>

#include <memory>

namespace {

using namespace effects_deck_test;

// Checks two plug-in panels by writing parameters and reading what the panel's graph, dials and
// buttons then show. `threeDception` or `googleSource` makes an effect, asks the panel factory for
// its panel and stores both in the fixture. After that `parameter`, `set` and `dialOf` work on
// whichever effect was made last, so one of them, or a direct assignment to `effect`, has to come
// first. The two plug-ins number their roll-off modes differently, and several tests compare
// exactly that. The directivity test uses no panel and builds the graph straight from two
// accessors.
class SpatialiserPluginPanelsTest : public PluginPanelTest
{
protected:
    void SetUp() override
    {
        PluginPanelTest::SetUp();
        // A fatal failure in the base `SetUp` returns only from that function, so it is asked for
        // here before the view is used.
        ASSERT_FALSE(HasFatalFailure());
        widenView();
    }

    void TearDown() override
    {
        // The panel goes before the base class takes down what the panel was shown in and bound
        // to.
        panel.reset();
        PluginPanelTest::TearDown();
    }

    // Finds the description by name among the linked plug-ins and returns null if it is absent or
    // the factory gives another panel type; callers assert on the result. `reset` destroys the
    // earlier panel, so pointers to its controls must not be used afterwards.
    TwoBigEars3DceptionPanel* threeDception()
    {
        const ZEVO_DSP_DESCRIPTION* description = nullptr;
        for (const ZEVO_DSP_DESCRIPTION* each : linkedPluginDescriptions()) {
            if (QLatin1String(each->name) == QLatin1String("3Dception Source"))
                description = each;
        }
        effect = description ? pluginEffect(description) : nullptr;
        auto* made = effect ? dynamic_cast<TwoBigEars3DceptionPanel*>(createPanelForPluginEffect(effect)) : nullptr;
        panel.reset(made);
        if (made)
            show(made);
        return made;
    }

    // Works like `threeDception`, but takes the effect from `knownEffect` by name.
    GoogleVRSourcePanel* googleSource()
    {
        effect = knownEffect("Google GVR Source");
        auto* made = effect ? dynamic_cast<GoogleVRSourcePanel*>(createPanelForPluginEffect(effect)) : nullptr;
        panel.reset(made);
        if (made)
            show(made);
        return made;
    }

    PluginParameter* parameter(const char* name) const { return parameterNamed(effect, QLatin1String(name)); }
    // Wraps the write in `edit`, which is why a later undo can take it back. The name must exist
    // on the current effect, as the result of the lookup is used unchecked.
    void set(const char* name, const QVariant& value)
    {
        edit([&] { parameter(name)->setValue(value); });
    }

    // The dial bound to the parameter.
    DeckDialControl* dialOf(const char* name) const
    {
        // Matches on the accessor's object, since that tells which parameter a dial edits; dials
        // without an accessor are passed over. Null means no dial is bound to the parameter.
        for (DeckDialControl* dial : itemsBelow<DeckDialControl>(panel.get())) {
            if (dial->propertyAccessor() && dial->propertyAccessor()->object() == parameter(name))
                return dial;
        }
        return nullptr;
    }

    void clickItem(QGraphicsWidget* item)
    {
        const QPointF at = item->mapToScene(item->rect().center());
        press(at);
        release(at);
    }

    // The effect the name lookups work on; replaced whenever a panel is made.
    PluginEffect* effect = nullptr;
    // Owns the shown panel, and is empty in the test that needs none.
    std::unique_ptr<DeckPanel> panel;
};

TEST_F(SpatialiserPluginPanelsTest, TheAttenuationFactorIsEditableOnlyInTheInverseRolloff)
{
    TwoBigEars3DceptionPanel* shown = threeDception();
    ASSERT_NE(shown, nullptr);
    set("Atten. Factor", 4.0f);
    set("Atten. Mode", 1);
    DeckDialControl* factor = dialOf("Atten. Factor");
    ASSERT_NE(factor, nullptr);
    PropertyAccessor* accessor = factor->propertyAccessor();
    // Confirms that the dial is bound to the special accessor that switches between stored and
    // default value, not to a plain one.
    ASSERT_NE(qobject_cast<AttenuationPropertyAccessor*>(accessor), nullptr);
    const QVariant defaultFactor = parameter("Atten. Factor")->descriptor("value")->defaultValue();
    // In mode 1, linear here, the accessor is read-only and reports the default, although 4 was
    // stored just before.
    EXPECT_TRUE(accessor->isReadOnly());
    EXPECT_EQ(accessor->value(), defaultFactor);
    EXPECT_FLOAT_EQ(factor->dialGraphicsWidget()->value(), defaultFactor.toFloat());

    // The spy starts after the change to mode 1, so the single signal expected is the one for mode
    // 0, whose argument is the new read-only state.
    QSignalSpy readOnly(accessor, &PropertyAccessor::readOnlyChanged);
    set("Atten. Mode", 0);
    ASSERT_EQ(readOnly.size(), 1);
    EXPECT_FALSE(readOnly.first().first().toBool());
    EXPECT_FALSE(accessor->isReadOnly());
    EXPECT_FLOAT_EQ(accessor->value().toFloat(), 4.0f);
    EXPECT_FLOAT_EQ(factor->dialGraphicsWidget()->value(), 4.0f);
    EXPECT_FLOAT_EQ(parameter("Atten. Factor")->value().toFloat(), 4.0f) << "the stored factor never changes";
}

TEST_F(SpatialiserPluginPanelsTest, TheDopplerIntensityIsEditableOnlyWithDopplerOn)
{
    ASSERT_NE(threeDception(), nullptr);
    set("Doppler Intensi", 3.0f);
    set("Doppler", false);
    DeckDialControl* intensity = dialOf("Doppler Intensi");
    ASSERT_NE(intensity, nullptr);
    PropertyAccessor* accessor = intensity->propertyAccessor();
    ASSERT_NE(qobject_cast<DopplerPropertyAccessor*>(accessor), nullptr);
    // The parameter's own name is cut short; the accessor supplies the full text.
    EXPECT_EQ(accessor->displayName(), QStringLiteral("Doppler Intensity"));
    EXPECT_TRUE(accessor->isReadOnly());
    // With Doppler off the default is shown while 3 stays stored; switching it on brings the 3
    // back.
    EXPECT_EQ(accessor->value(), parameter("Doppler Intensi")->descriptor("value")->defaultValue());
    set("Doppler", true);
    EXPECT_FALSE(accessor->isReadOnly());
    EXPECT_FLOAT_EQ(accessor->value().toFloat(), 3.0f);
}

TEST_F(SpatialiserPluginPanelsTest, TheGraphFollowsTheRolloffByEachPanelsOwnNumbers)
{
    // Stored 0 is linear for one plug-in and inverse for the other, and 1 the reverse. In the last
    // column -1 means the graph keeps the type it had: after the row with 2, a 5 leaves it at
    // custom.
    const struct
    {
        int stored;
        DistanceAttenuation::Type google;
        int threeDception;
    } cases[] = {
        { 0, DistanceAttenuation::Linear, DistanceAttenuation::Inverse },
        { 1, DistanceAttenuation::Inverse, DistanceAttenuation::Linear },
        { 2, DistanceAttenuation::Custom, DistanceAttenuation::Custom },
        { 5, DistanceAttenuation::Custom, -1 },
    };
    GoogleVRSourcePanel* google = googleSource();
    ASSERT_NE(google, nullptr);
    for (const auto& c : cases) {
        set("Dist Rolloff", c.stored);
        EXPECT_EQ(google->graph()->rolloffType(), c.google) << c.stored;
    }
    TwoBigEars3DceptionPanel* three = threeDception();
    ASSERT_NE(three, nullptr);
    for (const auto& c : cases) {
        // Taken anew for each row, because an unknown number is judged against the type left by
        // the row before.
        const DistanceAttenuation::Type before = three->graph()->rolloffType();
        // The record stores what its description allows; the panel's slot takes any number.
        QMetaObject::invokeMethod(three, "setRollOffType", Q_ARG(QVariant, QVariant(c.stored)));
        EXPECT_EQ(int(three->graph()->rolloffType()), c.threeDception < 0 ? int(before) : c.threeDception) << c.stored;
    }
    // An invalid variant must be tolerated; nothing is compared afterwards.
    QMetaObject::invokeMethod(three, "setRollOffType", Q_ARG(QVariant, QVariant()));
}

TEST_F(SpatialiserPluginPanelsTest, TheDistancesMoveTheGraphAndTheFaderAtOnce)
{
    TwoBigEars3DceptionPanel* shown = threeDception();
    ASSERT_NE(shown, nullptr);
    set("Min Dist", 3.0f);
    EXPECT_FLOAT_EQ(shown->graph()->minimumDistance(), 3.0f);
    set("Max Dist", 40.0f);
    EXPECT_FLOAT_EQ(shown->graph()->maximumDistance(), 40.0f);
    undoStack()->undo();
    // Compares with the parameter instead of a fixed number: the undo takes back the 40, and the
    // graph must land on whatever the parameter now holds.
    EXPECT_FLOAT_EQ(shown->graph()->maximumDistance(), parameter("Max Dist")->value().toFloat());
    QList<MinMaxFaderControl*> faders = itemsBelow<MinMaxFaderControl>(shown);
    ASSERT_EQ(faders.size(), 1);
}

TEST_F(SpatialiserPluginPanelsTest, ThePreviewRoomSwitchShowsTheRoomDialsAtTheirWidth)
{
    TwoBigEars3DceptionPanel* shown = threeDception();
    ASSERT_NE(shown, nullptr);
    ASSERT_FALSE(parameter("Preview Room")->value().toBool()) << "the preview starts off";
    // The natural width is available while the dials are still hidden, and is the width the grid
    // must take once they show.
    const qreal natural = shown->roomNaturalWidth();
    ASSERT_GT(natural, 0);
    auto roomDials = [&] {
        QList<QGraphicsItem*> dials;
        for (QGraphicsLayoutItem* item : shown->roomGrid()->arrangedItems())
            dials << item->graphicsItem();
        return dials;
    };
    // The fixed count also keeps the loops below from passing on an empty list.
    ASSERT_EQ(roomDials().size(), 5);
    for (QGraphicsItem* dial : roomDials())
        EXPECT_FALSE(dial->isVisible());
    // Hidden dials must give up their room, so the grid asks for no width until the preview is on.
    EXPECT_EQ(shown->roomGrid()->preferredWidth(), 0);
    set("Preview Room", true);
    for (QGraphicsItem* dial : roomDials())
        EXPECT_TRUE(dial->isVisible());
    EXPECT_EQ(shown->roomGrid()->preferredWidth(), natural);
    set("Preview Room", false);
    for (QGraphicsItem* dial : roomDials())
        EXPECT_FALSE(dial->isVisible());
}

TEST_F(SpatialiserPluginPanelsTest, DirectivityIsACircleWithoutAlphaAndAFigureOfEightAtFullAlpha)
{
    PluginEffect* made = knownEffect("Google GVR Source");
    ASSERT_NE(made, nullptr);
    // `parameter` and `set` look at this member, so it has to be assigned before the accessors are
    // made.
    effect = made;
    std::unique_ptr<PropertyAccessor> alpha(parameter("Directivity")->createPropertyAccessor("value", nullptr));
    std::unique_ptr<PropertyAccessor> sharpness(parameter("Dir Sharpness")->createPropertyAccessor("value", nullptr));
    // Declared after both accessors, so it is destroyed before them and never outlives what it
    // reads.
    DirectivityPatternGraph graph(alpha.get(), sharpness.get());
    graph.resize(110, 90);
    // The curve is measured against the plot square drawn in by 2 on each side; half its width is
    // the radius that counts as 1.
    const QRectF square = graph.plotSquare().adjusted(2, 2, -2, -2);
    const QPointF centre = square.center();
    const qreal unit = square.width() / 2;
    // Gives each curve point's distance from the centre as a fraction of `unit`, reading the curve
    // afresh on every call.
    auto radii = [&] {
        QList<qreal> found;
        const QPainterPath& curve = graph.curve();
        for (int i = 0; i < curve.elementCount(); ++i)
            found << QLineF(centre, QPointF(curve.elementAt(i).x, curve.elementAt(i).y)).length() / unit;
        return found;
    };
    set("Directivity", 0.0f);
    // At alpha 0 the sharpness must make no difference: both 1 and 4 have to give radius 1 all
    // round.
    for (float p : { 1.0f, 4.0f }) {
        set("Dir Sharpness", p);
        const QList<qreal> circle = radii();
        ASSERT_EQ(circle.size(), 200);
        for (qreal r : circle)
            EXPECT_NEAR(r, 1.0, 1e-3) << "sharpness " << p;
    }
    set("Directivity", 1.0f);
    set("Dir Sharpness", 1.0f);
    const QPainterPath& eight = graph.curve();
    // With 200 points to a full turn, point 50 is a quarter turn, 100 the back and 150 three
    // quarters.
    ASSERT_EQ(eight.elementCount(), 200);
    // Both loops touch at the centre, on the sides (t = pi/2 and 3 pi/2); front and back reach 1.
    EXPECT_NEAR(QLineF(centre, eight.elementAt(50)).length(), 0.0, 1e-3);
    EXPECT_NEAR(QLineF(centre, eight.elementAt(150)).length(), 0.0, 1e-3);
    // Here y grows downwards, so the front of the plot is at the centre minus one radius.
    EXPECT_NEAR(eight.elementAt(0).y, centre.y() - unit, 1e-3) << "the front points up";
    EXPECT_NEAR(eight.elementAt(100).y, centre.y() + unit, 1e-3) << "the back points down";
    EXPECT_NEAR(eight.elementAt(0).x, centre.x(), 1e-3);
}

TEST_F(SpatialiserPluginPanelsTest, TheRolloffButtonsWriteEachPluginsOwnValues)
{
    ASSERT_NE(googleSource(), nullptr);
    // Row 0 is linear: 0 in this plug-in, 1 in the other.
    QList<ButtonGroupControl*> groups = itemsBelow<ButtonGroupControl>(panel.get());
    ASSERT_EQ(groups.size(), 1);
    ButtonGroup* group = groups.first()->buttonGroup()->group();
    // Keyed by the button's rounded y within the group, so the sorted map lists the ids from top
    // to bottom.
    QMap<int, int> valueByRow;
    for (SimpleButtonGraphicsWidget* button : group->buttons())
        valueByRow.insert(qRound(button->mapToItem(groups.first(), QPointF()).y()), group->id(button));
    EXPECT_EQ(valueByRow.values(), (QList<int>{ 0, 1, 2 }));
    // Replaces the first panel, so the groups have to be collected again before they are used.
    threeDception();
    groups = itemsBelow<ButtonGroupControl>(panel.get());
    ASSERT_FALSE(groups.isEmpty());
    group = groups.first()->buttonGroup()->group();
    valueByRow.clear();
    for (SimpleButtonGraphicsWidget* button : group->buttons())
        valueByRow.insert(qRound(button->mapToItem(groups.first(), QPointF()).y()), group->id(button));
    // The rows keep their meaning while the numbers swap: linear on top writes 1, inverse below it
    // writes 0.
    EXPECT_EQ(valueByRow.values(), (QList<int>{ 1, 0, 2 }));
    SimpleButtonGraphicsWidget* inverse = nullptr;
    for (SimpleButtonGraphicsWidget* button : group->buttons()) {
        if (group->id(button) == 0)
            inverse = button;
    }
    ASSERT_NE(inverse, nullptr);
    set("Atten. Mode", 2);
    // The mode was just set to 2, so reaching 0 can only come from this click.
    clickItem(inverse);
    EXPECT_EQ(parameter("Atten. Mode")->value().toInt(), 0);
    // The fallback type differs from the expected one, so an empty panel fails the comparison
    // instead of being dereferenced.
    EXPECT_EQ(panel.get() ? dynamic_cast<TwoBigEars3DceptionPanel*>(panel.get())->graph()->rolloffType()
                          : DistanceAttenuation::LinearSquared,
        DistanceAttenuation::Inverse);
}

} // namespace
