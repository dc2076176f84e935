// The cycles of graphs given by successor lists: every cycle that the walk meets is given, in the
// order of its links, nothing for a graph without one, and a chain of any length is walked without
// recursion.
#include "Framework/GraphCycles.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>

namespace {

using Graph = QHash<int, QList<int>>;

QList<QList<int>> cyclesOf(const Graph& graph, const QList<int>& starts)
{
    return graphCycles(starts, [&](int node) { return graph.value(node); });
}

// A cycle read from any of its nodes is the same cycle.
QList<int> fromSmallest(QList<int> cycle)
{
    if (cycle.isEmpty())
        return cycle;
    const int at = int(std::min_element(cycle.cbegin(), cycle.cend()) - cycle.cbegin());
    return cycle.mid(at) + cycle.mid(0, at);
}

} // namespace

TEST(GraphCyclesTest, EachCycleTheWalkMeetsIsGivenInTheOrderOfItsLinks)
{
    const struct
    {
        const char* what;
        Graph graph;
        QList<int> starts;
        // Each read from its smallest node.
        QSet<QList<int>> cycles;
    } cases[] = {
        { "no links", { { 1, {} } }, { 1 }, {} },
        { "a node linked to itself", { { 1, { 1 } } }, { 1 }, { { 1 } } },
        { "two nodes linked to each other", { { 1, { 2 } }, { 2, { 1 } } }, { 1, 2 }, { { 1, 2 } } },
        { "three nodes, walked from the last", { { 1, { 2 } }, { 2, { 3 } }, { 3, { 1 } } }, { 3 }, { { 1, 2, 3 } } },
        { "a chain leading into a cycle", { { 5, { 4 } }, { 4, { 1 } }, { 1, { 2 } }, { 2, { 1 } } }, { 5 },
            { { 1, 2 } } },
        { "a node reached twice without a cycle", { { 1, { 2, 3 } }, { 2, { 4 } }, { 3, { 4 } }, { 4, {} } },
            { 1, 2, 3, 4 }, {} },
        { "two cycles through one node", { { 1, { 2, 3 } }, { 2, { 1 } }, { 3, { 1 } } }, { 1 }, { { 1, 2 }, { 1, 3 } } },
        { "two separate cycles", { { 1, { 2 } }, { 2, { 1 } }, { 3, { 3 } } }, { 1, 3 }, { { 1, 2 }, { 3 } } },
        { "a cycle not reached from the starts", { { 1, {} }, { 2, { 3 } }, { 3, { 2 } } }, { 1 }, {} },
        { "a start given twice", { { 1, { 1 } } }, { 1, 1 }, { { 1 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QSet<QList<int>> found;
        for (const QList<int>& cycle : cyclesOf(c.graph, c.starts)) {
            EXPECT_FALSE(found.contains(fromSmallest(cycle))) << "a cycle given twice";
            found.insert(fromSmallest(cycle));
            // Each node of a cycle links to the next, the last to the first.
            for (int i = 0; i < cycle.size(); ++i)
                EXPECT_TRUE(c.graph.value(cycle.at(i)).contains(cycle.at((i + 1) % cycle.size())));
        }
        EXPECT_EQ(found, c.cycles);
    }
}

TEST(GraphCyclesTest, AChainOfTwoHundredThousandNodesIsWalkedWithoutRecursion)
{
    const int length = 200000;
    for (const bool closed : { false, true }) {
        SCOPED_TRACE(closed ? "closed" : "open");
        const QList<QList<int>> cycles = graphCycles(QList<int> { 0 }, [&](int node) {
            if (node + 1 < length)
                return QList<int> { node + 1 };
            return closed ? QList<int> { 0 } : QList<int>();
        });
        ASSERT_EQ(cycles.size(), closed ? 1 : 0);
        if (closed) {
            EXPECT_EQ(cycles.first().size(), length);
            EXPECT_EQ(cycles.first().first(), 0);
            EXPECT_EQ(cycles.first().last(), length - 1);
        }
    }
}
