// A nested event's parameters are matched by name, without regard to letter case, to the
// parameters of another event; built-in parameters never match, and renames are followed.
#include "EventModelTestSupport.h"

#include "Model/BuiltInParameters.h"
#include "Model/GameParameter.h"
#include "Model/ParameterMatcher.h"

#include <QSignalSpy>

namespace {

class ParameterMatcherTest : public EventModelTest
{
protected:
    void SetUp() override
    {
        EventModelTest::SetUp();
        outer = newEvent(true);
        inner = newEvent(true);
        ASSERT_TRUE(outer && inner);
        target = addParameter(inner, "Speed");
    }

    GameParameter* addParameter(Event* event, const char* name)
    {
        return gameParameter(event, QString::fromLatin1(name));
    }

    // The parameters each signal carried, null for "no match".
    static QList<Parameter*> reported(const QSignalSpy& spy)
    {
        QList<Parameter*> result;
        for (const QList<QVariant>& call : spy)
            result.append(call.at(0).value<Parameter*>());
        return result;
    }

    Event* outer = nullptr;
    Event* inner = nullptr;
    GameParameter* target = nullptr;
};

} // namespace

TEST_F(ParameterMatcherTest, MatchesByNameIgnoringCaseAndFollowsRenames)
{
    GameParameter* other = addParameter(outer, "Other");
    GameParameter* lower = addParameter(outer, "speed");
    EventParameterMatcher matcher;
    QSignalSpy matches(&matcher, &EventParameterMatcher::matchChanged);
    matcher.setEvent(outer);
    EXPECT_TRUE(matches.isEmpty()); // no target yet
    matcher.setTargetParameter(target);
    EXPECT_EQ(matcher.matcher()->match(), lower);
    EXPECT_EQ(reported(matches), QList<Parameter*>({ lower }));

    // Renaming the match away clears it; renaming another one to the name makes it the match.
    matches.clear();
    edit([&] { lower->setName(QStringLiteral("Speed2")); });
    edit([&] { other->setName(QStringLiteral("SPEED")); });
    EXPECT_EQ(reported(matches), QList<Parameter*>({ nullptr, other }));

    // Renaming the target evaluates every candidate again.
    matches.clear();
    edit([&] { target->setName(QStringLiteral("speed2")); });
    EXPECT_EQ(matcher.matcher()->match(), lower);
    EXPECT_EQ(reported(matches), QList<Parameter*>({ nullptr, lower }));

    // Setting the same target again clears the match and finds it anew.
    matches.clear();
    matcher.setTargetParameter(target);
    EXPECT_EQ(reported(matches), QList<Parameter*>({ nullptr, lower }));
}

TEST_F(ParameterMatcherTest, FollowsTheParametersTheEventGainsAndLoses)
{
    EventParameterMatcher matcher;
    matcher.setTargetParameter(target);
    matcher.setEvent(outer);
    QSignalSpy matches(&matcher, &EventParameterMatcher::matchChanged);
    GameParameter* added = addParameter(outer, "SPEED");
    EXPECT_EQ(matcher.matcher()->match(), added);
    edit([&] { added->deleteObject(); });
    EXPECT_EQ(matcher.matcher()->match(), nullptr);
    EXPECT_EQ(reported(matches), QList<Parameter*>({ added, nullptr }));

    // Another event: the old one's parameters are dropped.
    GameParameter* there = addParameter(inner, "Unrelated");
    edit([&] { there->setName(QStringLiteral("speed")); });
    matcher.setEvent(inner);
    EXPECT_EQ(matcher.matcher()->match(), there);
    matcher.setEvent(nullptr);
    EXPECT_EQ(matcher.matcher()->match(), nullptr);
}

TEST_F(ParameterMatcherTest, BuiltInParametersNeverMatch)
{
    Parameter* distance = nullptr;
    edit([&] {
        distance = outer->findOrCreateBuiltInParameter(&DistanceParameter::staticMetaObject, QString(), 0.0, 100.0);
    });
    ASSERT_NE(distance, nullptr);
    edit([&] { target->setName(QStringLiteral("distance")); });
    EventParameterMatcher matcher;
    QSignalSpy matches(&matcher, &EventParameterMatcher::matchChanged);
    matcher.setEvent(outer);
    matcher.setTargetParameter(target);
    EXPECT_EQ(matcher.matcher()->match(), nullptr);
    EXPECT_TRUE(matches.isEmpty());
}
