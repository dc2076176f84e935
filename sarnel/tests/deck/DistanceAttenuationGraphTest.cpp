// The distance attenuation graph: the curve of the engine's roll-off from the minimum to the
// maximum distance, the dashed line while the sound stays audible at the maximum, a fixed size.
#include "DeckTestSupport.h"

#include "Panels/DistanceAttenuationGraph.h"

#include <QPainterPath>

namespace {

TEST(DistanceAttenuationGraphTest, TheCurveStartsAtFullGainAndEndsAsTheTypeFalls)
{
    DistanceAttenuationGraph graph;
    EXPECT_EQ(graph.preferredSize(), QSizeF(170, 80));
    EXPECT_EQ(graph.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    graph.resize(170, 80);
    const QRectF plot = graph.rect().adjusted(4, 4, -4, -4);
    graph.setMinimumDistance(2.0f);
    graph.setMaximumDistance(20.0f);
    const struct
    {
        DistanceAttenuation::Type type;
        double endGain;
        bool dashed;
    } cases[] = {
        { DistanceAttenuation::LinearSquared, 0.0, false },
        { DistanceAttenuation::Linear, 0.0, false },
        { DistanceAttenuation::Inverse, 0.1, true },
        { DistanceAttenuation::InverseTapered, 0.0, false },
        { DistanceAttenuation::Custom, 1.0, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        graph.setRolloffType(c.type);
        const QPainterPath curve = graph.curvePath();
        // A move, 50 points at t = 0.02 ... 0.98 or so and the end at t = 1.
        ASSERT_GE(curve.elementCount(), 51);
        EXPECT_EQ(QPointF(curve.elementAt(0)), plot.topLeft());
        const QPointF end = curve.elementAt(curve.elementCount() - 1);
        EXPECT_DOUBLE_EQ(end.x(), plot.right());
        EXPECT_NEAR(end.y(), plot.bottom() - c.endGain * plot.height(), 1e-3);
        EXPECT_EQ(graph.showsSilenceLine(), c.dashed);
    }
    // Halfway along the linear curve the gain is a half (the distance 11 of 2 to 20).
    graph.setRolloffType(DistanceAttenuation::Linear);
    const QPainterPath linear = graph.curvePath();
    bool checked = false;
    for (int i = 0; i < linear.elementCount(); ++i) {
        const QPointF p = linear.elementAt(i);
        if (qAbs(p.x() - (plot.left() + 0.5 * plot.width())) < 0.01) {
            EXPECT_NEAR(p.y(), plot.bottom() - 0.5 * plot.height(), 0.05);
            checked = true;
        }
    }
    EXPECT_TRUE(checked);
    EXPECT_EQ(graph.size(), QSizeF(170, 80)) << "no value changes the size";
}

TEST(DistanceAttenuationGraphTest, AMaximumNotBeyondTheMinimumIsFullGainThroughout)
{
    DistanceAttenuationGraph graph;
    graph.resize(170, 80);
    graph.setRolloffType(DistanceAttenuation::Linear);
    for (float maximum : { 5.0f, 3.0f }) {
        graph.setMinimumDistance(5.0f);
        graph.setMaximumDistance(maximum);
        const QPainterPath curve = graph.curvePath();
        for (int i = 0; i < curve.elementCount(); ++i)
            EXPECT_DOUBLE_EQ(curve.elementAt(i).y, 4.0) << i;
        EXPECT_TRUE(graph.showsSilenceLine());
    }
    EXPECT_FLOAT_EQ(DistanceAttenuationGraph::gainAt(2, 10.0f, 2.0f, 8.0f), 0.25f);
    EXPECT_FLOAT_EQ(DistanceAttenuationGraph::gainAt(9, 10.0f, 2.0f, 8.0f), 1.0f) << "an unknown type";
}

} // namespace
