/*
 * Feeds small relationship models, from a resource or inline text, to Model::checkConsistency and
 * compares the returned flag and the report with what is expected. A report is a run of heading
 * lines with indented entries below them. groups() takes one apart so that the order of headings
 * is checked while the order of entries is not. The singular wording, an empty report and
 * inherited relationships have tests of their own.
 */
#include "SchemaTestSupport.h"

#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// The report split into its groups: heading to the set of entries (entity order is not fixed).
QMap<QString, QSet<QString>> groups(const QString& report, QStringList* headings)
{
    QMap<QString, QSet<QString>> result;
    QString heading;
    for (const QString& line : report.split(QLatin1Char('\n'))) {
        // Four leading spaces mark an entry: "    A.lonely" is stored as "A.lonely" under the
        // latest heading. The set would hide an entry that is reported twice.
        if (line.startsWith(QLatin1String("    "))) {
            result[heading].insert(line.mid(4));
        } else {
            heading = line;
            headings->append(line);
        }
    }
    return result;
}

TEST(ModelConsistency, ReportsEveryGroupOfAnInconsistentModel)
{
    auto model = loadFixtureModel(QStringLiteral(":/SchemaModelTests/inconsistent/main.model"));
    ASSERT_TRUE(model);
    QString report;
    EXPECT_FALSE(model->checkConsistency(report));

    QStringList headings;
    const auto found = groups(report, &headings);
    EXPECT_EQ(headings,
        (QStringList {
            "Warning: Potential lost of relationships:",
            "Warning: Potential encoding issue of mixed global and local entity type:",
            "Warning: The following relationship has no inverse:",
            "Warning: Cyclic cascading nullify relationships detected:",
        }));
    // A pair stored on neither side is listed from both ends. C.lonely has no partner, so it
    // stands alone here and turns up again in the group without inverses.
    EXPECT_EQ(found.value(headings.value(0)), (QSet<QString> { "C.lonely", "D.e <-> E.d", "E.d <-> D.e" }));
    EXPECT_EQ(found.value(headings.value(1)), (QSet<QString> { "G.h <-> H.g" }));
    EXPECT_EQ(found.value(headings.value(2)), (QSet<QString> { "C.lonely", "C.ghost" }));
    EXPECT_EQ(found.value(headings.value(3)), (QSet<QString> { "A.b <-> B.a", "B.a <-> A.b" }));
}

TEST(ModelConsistency, SingleEntriesUseTheSingularHeading)
{
    auto model = loadModelText(R"(<model name="M" rootEntity="A">
        <entity name="A"><relationship name="lonely" destinationType="A" cardinality="toone"/></entity></model>)");
    ASSERT_TRUE(model);
    QString report;
    EXPECT_FALSE(model->checkConsistency(report));
    // Compared as a whole, which also fixes the line ends: one newline between lines and none
    // after the last.
    EXPECT_EQ(report,
        QStringLiteral("Warning: Potential lost of relationship:\n"
                       "    A.lonely\n"
                       "Warning: The following relationship has no inverse:\n"
                       "    A.lonely"));
}

TEST(ModelConsistency, OneStoredSideIsEnoughAndCascadeOnOneSideIsFine)
{
    auto model = loadModelText(R"(<model name="M" rootEntity="A">
        <entity name="A"><relationship name="b" inverseName="a" destinationType="B" cardinality="tomany"
            encodingMethod="embed" nullifyBehavior="cascade"/></entity>
        <entity name="B"><relationship name="a" inverseName="b" destinationType="A" cardinality="toone"/></entity>
        </model>)");
    ASSERT_TRUE(model);
    // Starting with text in the string shows that a model without problems empties the report
    // instead of leaving old content in it.
    QString report = QStringLiteral("stale");
    EXPECT_TRUE(model->checkConsistency(report));
    EXPECT_TRUE(report.isEmpty());
}

TEST(ModelConsistency, InheritedRelationshipsAreCheckedInEveryEntity)
{
    auto model = loadModelText(R"(<model name="M" rootEntity="Base">
        <entity name="Base" isAbstract="true">
            <relationship name="owner" inverseName="items" destinationType="Holder" cardinality="toone"
                          encodingMethod="reference" nullifyBehavior="cascade"/></entity>
        <entity name="Leaf" superEntity="Base"/>
        <entity name="Holder"><relationship name="items" inverseName="owner" destinationType="Base"
            cardinality="tomany" nullifyBehavior="cascade"/></entity></model>)");
    ASSERT_TRUE(model);
    QString report;
    EXPECT_FALSE(model->checkConsistency(report));
    QStringList headings;
    const auto found = groups(report, &headings);
    EXPECT_EQ(headings, QStringList { "Warning: Cyclic cascading nullify relationships detected:" });
    // Leaf inherits owner and gets an entry of its own, but Holder.items has Base as its
    // destination, so no Holder.items <-> Leaf.owner appears: three entries, not four.
    EXPECT_EQ(found.value(headings.value(0)),
        (QSet<QString> {
            "Base.owner <-> Holder.items", "Leaf.owner <-> Holder.items", "Holder.items <-> Base.owner" }));
}

} // namespace
