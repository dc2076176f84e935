/*
 * Checks the functions that keep mixer strips in sections: groups, then returns, then inputs, then
 * VCAs. Grouping and sorting build such a list from a scrambled one, and the insert limits move a
 * wanted index into the section of the strip being placed. The fixture makes two or more strips of
 * each kind, with names of mixed case and one pair that is equal when case is ignored.
 */
#include "CommandsTestSupport.h"

#include "Commands/MixerStripPlacement.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerVCA.h"

// A generated mixer: strips of every kind in a scrambled order.
class MixerStripPlacementTest : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the code below would go on with a half-built project.
        if (HasFatalFailure())
            return;
        MixerMaster* master = mixer()->masterBus();
        music = newBus<MixerGroup>("MixerGroup", QStringLiteral("music"), master);
        ambience = newBus<MixerGroup>("MixerGroup", QStringLiteral("Ambience"), master);
        reverb = newBus<MixerReturn>("MixerReturn", QStringLiteral("Reverb"), master);
        delay = newBus<MixerReturn>("MixerReturn", QStringLiteral("delay"), master);
        zap = newEvent(QStringLiteral("Zap"))->mixerInput();
        bang = newEvent(QStringLiteral("bang"))->mixerInput();
        // A second event of the same name: equal keys.
        bangToo = newEvent(QStringLiteral("Bang"))->mixerInput();
        edit([&] {
            dialogue = mixer()->createVca(QStringLiteral("Dialogue"));
            all = mixer()->createVca(QStringLiteral("all"));
        });
    }

    static QStringList namesOf(const QList<MixerStrip*>& strips)
    {
        QStringList names;
        for (const MixerStrip* strip : strips)
            names << strip->name();
        return names;
    }

    MixerGroup* music = nullptr;
    MixerGroup* ambience = nullptr;
    MixerReturn* reverb = nullptr;
    MixerReturn* delay = nullptr;
    MixerInput* zap = nullptr;
    MixerInput* bang = nullptr;
    MixerInput* bangToo = nullptr;
    MixerVCA* dialogue = nullptr;
    MixerVCA* all = nullptr;
};

TEST_F(MixerStripPlacementTest, GroupingKeepsListOrderWithinEachKindAndDropsOtherObjects)
{
    Event* event = newEvent(QStringLiteral("NotAStrip"));
    const QList<ManagedObject*> scrambled
        = { all, zap, reverb, music, event, bang, dialogue, delay, mixer()->masterBus(), ambience };
    const QList<MixerStrip*> strips = mixerStripsOf(scrambled);
    // Ten objects go in and the event drops out, which leaves nine strips.
    EXPECT_EQ(strips.size(), scrambled.size() - 1);
    // The master bus counts as a group and keeps its list place between "music" and "Ambience".
    // Nothing is sorted by name here: "Reverb" still comes before "delay".
    EXPECT_EQ(namesOf(groupMixerStripsByKind(strips)),
        QStringList({ "music", mixer()->masterBus()->name(), "Ambience", "Reverb", "delay", "Zap", "bang",
            "all", "Dialogue" }));
}

TEST_F(MixerStripPlacementTest, SortingIsByCaseFoldedNameWithinKindsAndKeepsEqualNames)
{
    const QList<MixerStrip*> strips = { dialogue, bangToo, zap, reverb, music, bang, all, delay, ambience };
    const QList<MixerStrip*> sorted = sortMixerStripsByName(strips);
    // Case decides nothing: a plain comparison would put "Reverb" before "delay" and "Dialogue"
    // before "all", as capitals have lower codes.
    EXPECT_EQ(namesOf(sorted),
        QStringList({ "Ambience", "music", "delay", "Reverb", "Bang", "bang", "Zap", "all", "Dialogue" }));
    // Both events named "bang" stay, in list order.
    EXPECT_EQ(sorted.at(4), bangToo);
    EXPECT_EQ(sorted.at(5), bang);
}

TEST_F(MixerStripPlacementTest, InsertLimitKeepsEachKindInsideItsSection)
{
    // groups [0, 2), returns [2, 4), inputs [4, 6), VCAs [6, 7)
    const QList<MixerStrip*> list = { music, ambience, reverb, delay, zap, bang, all };
    EXPECT_EQ(indexOfFirstReturnOrInput(list), 2);
    EXPECT_EQ(indexOfFirstMixerInput(list), 4);
    EXPECT_EQ(indexOfFirstMixerVCA(list), 6);
    // The master bus is not in the list. A strip's kind sets its limits, so it need not be placed
    // already.
    MixerGroup* group = mixer()->masterBus();
    struct Case
    {
        MixerStrip* strip;
        int wanted;
        int expected;
    };
    // An index inside the section passes through, and others move to the nearer end. For a return
    // the range is 2 to 4, so 0 gives 2, 3 stays and 7 gives 4; the upper end is allowed, as it
    // means insertion after the last return. With no strip there is no section, and the index
    // stays as it is.
    const Case cases[] = {
        { group, 0, 0 },
        { group, 5, 2 },
        { reverb, 0, 2 },
        { reverb, 3, 3 },
        { reverb, 7, 4 },
        { bangToo, 1, 4 },
        { bangToo, 5, 5 },
        { bangToo, 7, 6 },
        { dialogue, 0, 6 },
        { dialogue, 7, 7 },
        { nullptr, 3, 3 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mixerStripInsertLimit(list, c.strip, c.wanted), c.expected)
            << (c.strip ? c.strip->name().toStdString() : "none") << " at " << c.wanted;
    }
    // The end of a section is where the next one starts, so a group goes to 2, just before the
    // first return.
    EXPECT_EQ(mixerStripInsertLimitAtEnd(list, group), 2);
    EXPECT_EQ(mixerStripInsertLimitAtEnd(list, reverb), 4);
    EXPECT_EQ(mixerStripInsertLimitAtEnd(list, bangToo), 6);
    EXPECT_EQ(mixerStripInsertLimitAtEnd(list, dialogue), 7);

    // Missing sections: every index counts from the list's size.
    const QList<MixerStrip*> groupsOnly = { music, ambience };
    EXPECT_EQ(indexOfFirstMixerVCA(groupsOnly), 2);
    // With no returns, inputs or VCAs after the groups, the section for returns is empty and lies
    // at the list's end.
    EXPECT_EQ(mixerStripInsertLimitAtEnd(groupsOnly, reverb), 2);
    EXPECT_EQ(mixerStripInsertLimit(groupsOnly, dialogue, 0), 2);
    // An empty list leaves 0 as the one possible index.
    EXPECT_EQ(mixerStripInsertLimit({}, zap, 0), 0);
}
