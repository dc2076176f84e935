// Link groups move their links over a window of targets; validators switch a mode between its
// valid and invalid variant.
#include "LayoutTestSupport.h"

#include "ControlSurfaces/ControlSurfaceBinding.h"
#include "ControlSurfaces/ControlSurfaceEditState.h"
#include "Model/AudioTrack.h"
#include "Model/MixerSend.h"
#include "Model/Timeline.h"

namespace {

// Fixture members outlive the groups that a test body declares, so the list and offset pointers
// handed to a group stay good until it is gone. No test moves zero, so wherever it is passed the
// first object lands on link 0 and the first property on place 0.
class LinkGroupTest : public LayoutTest
{
protected:
    FixedObjectsList list;
    LinkGroupOffset zero;
};

// Asks the group directly what some sources yield, without setting the list, so a test can compare
// the whole result and not just the places its links show.
QList<QObject*> targetsOf(const LinkGroup& group, const QList<QObject*>& sources)
{
    return group.collectTargets(sources).objects;
}

} // namespace

TEST_F(LinkGroupTest, APageOffsetClampsToTheObjectsAndEveryLinkShowsItsPlace)
{
    QList<QObject*> objects;
    // The list keeps raw pointers only, so this vector keeps the objects alive. It is declared
    // before the group and therefore destroyed after it.
    std::vector<std::unique_ptr<QObject>> owned;
    for (int i = 0; i < 10; ++i) {
        owned.push_back(std::make_unique<QObject>());
        objects << owned.back().get();
    }
    EditStateObjectOffset offset(8, true);
    LinkGroup group(&list, &offset, &zero);
    // A group starts without links and makes them on request, so the eight places have to be asked
    // for before there is anything to check.
    EXPECT_TRUE(group.links().isEmpty());
    ObjectLink* links[8];
    for (int k = 0; k < 8; ++k)
        links[k] = group.objectLink(k);
    // One signal of each kind is expected per move, however many links it re-points: one for
    // setting the list and one for the offset, hence 2. The property signal comes even though this
    // group has object links only.
    QSignalSpy changed(&group, &LinkGroup::objectLinksChanged);
    QSignalSpy properties(&group, &LinkGroup::propertyLinksChanged);
    list.set(objects);
    // Ten objects less a page of eight leave 2 as the highest offset, so 5 becomes 2 and links 0
    // to 7 show objects 2 to 9.
    offset.setOffset(5);
    EXPECT_EQ(offset.offset(), 2);
    EXPECT_EQ(links[0]->target(), objects.at(2));
    EXPECT_EQ(links[7]->target(), objects.at(9));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(properties.count(), 2);
    // Fewer objects than a page: the offset falls to 0 and the links past the end are empty.
    list.set(objects.mid(0, 5));
    EXPECT_EQ(offset.offset(), 0);
    EXPECT_EQ(links[4]->target(), objects.at(4));
    EXPECT_EQ(links[5]->target(), nullptr);
    // A non-clamping offset past the end shows nothing.
    EditStateObjectOffset loose(1, false);
    // The shared list still holds five objects, with 4 as the last index. A clamping offset with a
    // page of one would fall back to 4; this one keeps 7, and its link is empty.
    LinkGroup far(&list, &loose, &zero);
    ObjectLink* farLink = far.objectLink(0);
    loose.setOffset(7);
    EXPECT_EQ(loose.offset(), 7);
    EXPECT_EQ(farLink->target(), nullptr);
}

TEST_F(LinkGroupTest, LinksAreMadeOnceAndFoundByIndexKindAndProperty)
{
    LinkGroup group(&list, &zero, &zero);
    DirectPropertyLink* volume = group.directPropertyLink(3, "volume");
    // The property link already made at place 3 also answers for the plain object link there, so
    // no second link appears for the same place.
    EXPECT_EQ(group.objectLink(3), volume);
    EXPECT_EQ(group.directPropertyLink(3, "volume"), volume);
    // The display property is part of what identifies a link: the same place and property with
    // another display name give a separate link.
    EXPECT_NE(group.directPropertyLink(3, "volume", "displayName"), volume);
    EXPECT_NE(group.directPropertyLink(2, "volume"), volume);
    // A value link is the relative link of object 0 at that property place, so both calls must
    // find the same one.
    RelativePropertyLink* value = group.valuePropertyLink(1);
    EXPECT_EQ(group.relativePropertyLink(0, 1), value);
    EXPECT_NE(group.relativePropertyLink(0, 1, "displayName"), value);
    EXPECT_EQ(group.editorContextLink(), group.editorContextLink());
    EXPECT_EQ(group.graphicsViewLink(), group.graphicsViewLink());
    EXPECT_EQ(group.selectionModelLink(), group.selectionModelLink());
    // Three direct links, two relative ones and the three single links make 8. The repeated
    // requests above added nothing.
    EXPECT_EQ(group.links().size(), 8);
    // Links are children of the group, which deletes them with itself; callers must not delete a
    // link they were given.
    for (ControlSurfaceLink* link : group.links())
        EXPECT_EQ(link->parent(), &group);
}

TEST_F(LinkGroupTest, PropertyLinksCarryTheBulkEditModelAndSnapshotOfTheirPlace)
{
    MixerGroup* a = group(QStringLiteral("A"));
    MixerGroup* b = group(QStringLiteral("B"));
    // Filling the hash emits nothing, so the snapshot has to be there before set() announces the
    // objects. The entry for a is left out, and its link is expected to carry null.
    list.snapshots.insert(b, master);
    LinkGroup links(&list, &zero, &zero);
    DirectPropertyLink* first = links.directPropertyLink(0, "volume");
    DirectPropertyLink* second = links.directPropertyLink(1, "volume");
    EditorContextLink* shared = links.editorContextLink();
    list.set({ a, b });
    EXPECT_EQ(first->target(), a);
    EXPECT_EQ(first->snapshot(), nullptr);
    EXPECT_EQ(second->snapshot(), master);
    // Single links get the first object: not a context here.
    EXPECT_EQ(shared->editorContext(), nullptr);
    // Emptying the list must clear the snapshot along with the target, or a link would go on
    // pointing at an object no longer offered.
    list.set({});
    EXPECT_EQ(second->target(), nullptr);
    EXPECT_EQ(second->snapshot(), nullptr);
}

TEST_F(LinkGroupTest, StripGroupsTurnTracksIntoTheirBuses)
{
    MixerGroup* bus = group(QStringLiteral("A"));
    Event* shown = event(QStringLiteral("Shot"));
    AudioTrack* masterTrack = shown->audioTracks().last();
    StripLinkGroup strips(&list, &zero, &zero);
    ObjectLink* first = strips.objectLink(0);
    ObjectLink* second = strips.objectLink(1);
    // A track and a bus are mixed on purpose: the track is replaced by its bus at the same place,
    // while the bus passes through unchanged.
    list.set({ masterTrack, bus });
    EXPECT_EQ(first->target(), masterTrack->bus());
    // Without this check, a track that had no bus would let the comparison above succeed with null
    // on both sides.
    EXPECT_NE(first->target(), nullptr);
    EXPECT_EQ(second->target(), bus);
    EXPECT_EQ(LinkGroup::stripOf(&list), nullptr);
}

TEST_F(LinkGroupTest, SendsAndEqsAreTheBussEffectsOfTheirKind)
{
    MixerGroup* bus = group(QStringLiteral("A"));
    // Other effects stand before and between the two sends, so the filters have to skip them and
    // still keep the chain's order.
    MixerEffect* eq = addEffect(bus, "ThreeEQEffect");
    MixerEffect* sendA = addEffect(bus, "MixerSend");
    MixerEffect* compressor = addEffect(bus, "CompressorEffect");
    MixerEffect* sendB = addEffect(bus, "MixerSend");
    ASSERT_TRUE(eq && sendA && compressor && sendB);
    ASSERT_NE(qobject_cast<MixerSend*>(sendA), nullptr) << sendA->metaObject()->className();
    ASSERT_TRUE(bus->effectChain()->effects().contains(sendA));
    SendsLinkGroup sends(&list, &zero, &zero);
    EqLinkGroup eqs(&list, &zero, &zero);
    EffectLinkGroup effects(&list, &zero, &zero);
    EXPECT_EQ(targetsOf(sends, { bus }), (QList<QObject*> { sendA, sendB }));
    EXPECT_EQ(targetsOf(eqs, { bus }), QList<QObject*> { eq });
    // Compared with the chain itself and not with the four effects made here, since a bus may have
    // effects of its own.
    EXPECT_EQ(targetsOf(effects, { bus }), objectsOf(bus->effectChain()->effects()));
    // The index counts sends, not places in the chain: link 1 is sendB although the compressor
    // comes before it.
    ObjectLink* second = sends.objectLink(1);
    list.set({ bus });
    EXPECT_EQ(second->target(), sendB);
    // No bus behind the source: nothing.
    EXPECT_TRUE(targetsOf(effects, { &list }).isEmpty());
}

TEST_F(LinkGroupTest, EffectGroupsFollowTheChainOfTheFirstSourcesBus)
{
    MixerGroup* a = group(QStringLiteral("A"));
    MixerGroup* b = group(QStringLiteral("B"));
    EffectLinkGroup effects(&list, &zero, &zero);
    // Effects are added at the end, so the old size is the index of the next one. The link there
    // is empty until the equalizer arrives.
    const int before = a->effectChain()->effects().size();
    ObjectLink* last = effects.objectLink(before);
    list.set({ a });
    EXPECT_EQ(last->target(), nullptr);
    QSignalSpy changed(&effects, &LinkGroup::objectLinksChanged);
    MixerEffect* eq = addEffect(a, "ThreeEQEffect");
    EXPECT_GE(changed.count(), 1);
    EXPECT_EQ(last->target(), eq);
    // Another bus: the old chain is no longer watched.
    list.set({ b });
    // Drops the signals caused by switching to b, so that the zero below speaks only of the edit
    // to a's chain.
    changed.clear();
    addEffect(a, "CompressorEffect");
    EXPECT_EQ(changed.count(), 0);
    // Shows that the silence before came from leaving a's chain, not from watching no chain at
    // all.
    addEffect(b, "CompressorEffect");
    EXPECT_GE(changed.count(), 1);
}

TEST_F(LinkGroupTest, ParameterGroupsOfferTheTimelineAndTheParametersOfTheEventInView)
{
    Event* shown = event(QStringLiteral("Shot"));
    Parameter* p = addParameter(shown, QStringLiteral("P"));
    Parameter* q = addParameter(shown, QStringLiteral("Q"));
    ParameterLinkGroup parameters(&list, &zero, &zero);
    EventLinkGroup events(&list, &zero, &zero);
    // The timeline comes first, then the parameters in the event's order. If P and Q are the only
    // ones, that makes three targets, and index 3 is the first empty place.
    QList<QObject*> expected { shown->timeline() };
    for (Parameter* parameter : shown->parameters())
        expected << parameter;
    ASSERT_TRUE(expected.contains(p) && expected.contains(q));
    EXPECT_EQ(targetsOf(parameters, { p }), expected);
    EXPECT_EQ(targetsOf(events, { q }), QList<QObject*> { shown });
    // A new parameter re-points the links at once.
    ObjectLink* next = parameters.objectLink(expected.size());
    list.set({ p });
    EXPECT_EQ(next->target(), nullptr);
    // The list is not set again here: the group itself has to notice that the event gained a
    // parameter.
    Parameter* r = addParameter(shown, QStringLiteral("R"));
    EXPECT_EQ(next->target(), r);
}

TEST_F(LinkGroupTest, EffectPropertyGroupsShowTheBusForItsFaderAndBankTheProperties)
{
    MixerGroup* bus = group(QStringLiteral("A"));
    MixerEffect* eq = addEffect(bus, "ThreeEQEffect");
    const QList<MixerEffect*> chain = bus->effectChain()->effects();
    const int eqAt = chain.indexOf(eq);
    // The first offset picks the effect in the chain, the second the bank of its properties. Only
    // the second clamps, with two properties to a page.
    EditStateObjectOffset current(1, false);
    EditStateObjectOffset properties(2, true);
    EffectPropertyLinkGroup group(&list, &current, &properties);
    RelativePropertyLink* value = group.valuePropertyLink(1);
    list.set({ bus });
    current.setOffset(eqAt);
    EXPECT_EQ(value->target(), eq);
    const QList<QByteArray> names = controlPropertyNames(eq);
    properties.setOffset(1);
    EXPECT_EQ(value->propertyOffset(), 1);
    // Place 1 plus offset 1 gives index 2 in the effect's property names.
    EXPECT_EQ(value->propertyName(), names.value(2));
    // Past the last page: clamped to the properties.
    properties.setOffset(1000);
    // The last page starts two before the end, so place 1 shows the final name. With ten names the
    // offset would be 8 and the index 9.
    EXPECT_EQ(value->propertyOffset(), names.size() - 2);
    EXPECT_EQ(value->propertyName(), names.last());
    for (int at = 0; at < chain.size(); ++at) {
        // Wrapping the name in a QByteArray compares the text; two plain char pointers would
        // compare addresses.
        if (chain.at(at)->metaObject()->className() == QByteArray("MixerBusFader")) {
            current.setOffset(at);
            EXPECT_EQ(value->target(), bus);
        }
    }
}

TEST_F(LinkGroupTest, ValidatorsSwitchBetweenTheVariantsAsLinksResolve)
{
    MixerGroup* bus = group(QStringLiteral("A"));
    ControlSurfaceBindingGroup root(QStringLiteral("root"));
    ControlSurfaceBindingGroup* invalid = root.addGroup(QStringLiteral("invalid"));
    ControlSurfaceBindingGroup* valid = root.addGroup(QStringLiteral("valid"));
    root.selectChild(valid);
    root.activateTree();
    LinkGroup links(&list, &zero, &zero);
    DirectPropertyLink* volume = links.directPropertyLink(0, "volume");
    ObjectLink* object = links.objectLink(1);
    {
        // The scope ends this validator before the next one is made. Left alive, it would switch
        // back to valid by itself and hide what the one-way validator does.
        LinkGroupValidator both(&links, valid, invalid, LinkGroupValidator::PropertyLinks);
        list.set({});
        EXPECT_EQ(root.currentChild(), invalid);
        // One bus fills place 0 only, so the object link at place 1 stays empty. The mode still
        // turns valid because this validator looks at property links alone.
        list.set({ bus });
        EXPECT_EQ(root.currentChild(), valid);
        // A property that does not resolve counts as invalid although the object is there.
        volume->setPropertyName("noSuchProperty");
        links.updatePropertyLinks();
        EXPECT_EQ(root.currentChild(), invalid);
        volume->setPropertyName("volume");
        links.updatePropertyLinks();
        EXPECT_EQ(root.currentChild(), valid);
    }

    // Direction 1 leaves by itself only: back to valid only when someone selects it.
    LinkGroupValidator toInvalid(
        &links, valid, invalid, LinkGroupValidator::ObjectLinks, LinkGroupValidator::ToInvalidOnly);
    list.set({});
    EXPECT_EQ(root.currentChild(), invalid);
    // The bus is given twice because the object link sits at place 1. Its target is checked first,
    // so that staying invalid can only come from the direction.
    list.set({ bus, bus });
    EXPECT_EQ(object->target(), bus);
    EXPECT_EQ(root.currentChild(), invalid);
    valid->activate();
    EXPECT_EQ(root.currentChild(), valid);
}

TEST_F(LinkGroupTest, AValidityCheckFromInsideItsOwnSwitchDoesNothing)
{
    ControlSurfaceBindingGroup root(QStringLiteral("root"));
    ControlSurfaceBindingGroup* invalid = root.addGroup(QStringLiteral("invalid"));
    ControlSurfaceBindingGroup* valid = root.addGroup(QStringLiteral("valid"));
    root.selectChild(valid);
    root.activateTree();
    LinkGroup links(&list, &zero, &zero);
    ObjectLink* link = links.objectLink(0);
    LinkGroupValidator validator(&links, valid, invalid, LinkGroupValidator::ObjectLinks);
    // The links resolve while the switch to invalid runs: the nested check must not switch back.
    QObject target;
    int entered = 0;
    // The handler runs in the middle of the switch. It gives the link a target directly, bypassing
    // the list, so the nested check finds valid links while the outer one is still switching to
    // invalid.
    QObject::connect(invalid, &ControlSurfaceBindingGroup::activated, [&] {
        ++entered;
        link->setObject(&target);
        validator.checkLinkValidity();
    });
    validator.checkLinkValidity();
    EXPECT_EQ(root.currentChild(), invalid);
    // A single entry proves that the nested check did not start another round of switching.
    EXPECT_EQ(entered, 1);
    // Asked again afterwards, it switches.
    validator.checkLinkValidity();
    EXPECT_EQ(root.currentChild(), valid);
}
