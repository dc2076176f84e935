// Links: what a surface delegate acts on, and the signals that tell it the target changed.
#include "LayoutTestSupport.h"

#include "BulkEditModel.h"
#include "Editor/EditorContext.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/PropertyDescriptor.h"

#include <QGraphicsView>

namespace {

// Exercises the link objects through which a control reaches its target: an object, a property
// found by name or by position, an editor context, a selection model or a graphics view. The tests
// feed links directly, without a device or layout, and count their signals with spies, as a link
// is expected to announce a change once and a repeated value not at all. For property links they
// also check how name, attribute, index and offset together decide the target and whether it is
// valid. The last two tests destroy the linked object while the link lives on and expect it to
// read as null.
class ControlSurfaceLinkTest : public LayoutTest
{
};

} // namespace

TEST_F(ControlSurfaceLinkTest, SetObjectSignalsOnlyAChangeAndPropertyLinksSignalAPropertyChangeWithIt)
{
    MixerGroup* a = group(QStringLiteral("A"));
    MixerGroup* b = group(QStringLiteral("B"));
    ObjectLink plain;
    DirectPropertyLink property(nullptr, "volume");
    // The same steps run on a plain link and on a property link through their common base. The
    // cast gives both list entries one type, which the braces need.
    for (ObjectLink* link : { &plain, static_cast<ObjectLink*>(&property) }) {
        // Made anew in each round, so the counts start from 0 for either link.
        QSignalSpy objectChanged(link, &ObjectLink::objectChanged);
        // The second call passes the object already held, so the count stays at 1.
        link->setObject(a);
        link->setObject(a);
        EXPECT_EQ(objectChanged.count(), 1);
        EXPECT_EQ(link->target(), a);
        EXPECT_EQ(link->managedObject(), a);
        link->setObject(b);
        EXPECT_EQ(objectChanged.count(), 2);
        // Clearing is a change like any other: A, B and none make three signals.
        link->clearObject();
        EXPECT_EQ(objectChanged.count(), 3);
        EXPECT_EQ(link->target(), nullptr);
        EXPECT_EQ(link->managedObject(), nullptr);
    }
    QSignalSpy propertyChanged(&property, &PropertyLink::propertyChanged);
    property.setObject(a);
    // The loop left this link cleared, so setting A is a change of object, and the property signal
    // comes with it.
    EXPECT_EQ(propertyChanged.count(), 1);
    // A plain object is held but not as a managed object.
    QObject other;
    plain.setObject(&other);
    EXPECT_EQ(plain.target(), &other);
    EXPECT_EQ(plain.managedObject(), nullptr);
}

TEST_F(ControlSurfaceLinkTest, SettingAnyValueAgainEmitsNothing)
{
    MixerGroup* bus = group(QStringLiteral("A"));
    BulkEditModel bulk;
    DirectPropertyLink direct(bus, "volume");
    RelativePropertyLink relative;
    // Done before the spies exist, so the signals of this first assignment are not counted.
    relative.setObject(bus);
    QSignalSpy directProperty(&direct, &PropertyLink::propertyChanged);
    QSignalSpy bulkChanged(&direct, &PropertyLink::bulkEditModelChanged);
    QSignalSpy snapshotChanged(&direct, &PropertyLink::snapshotChanged);
    QSignalSpy relativeProperty(&relative, &PropertyLink::propertyChanged);

    // These six calls pass what the links hold already: the name from the constructor, no
    // attribute, no bulk model, no snapshot, and index and offset 0.
    direct.setPropertyName("volume");
    direct.setAttribute(QByteArray());
    direct.setBulkEditModel(nullptr);
    direct.setSnapshot(nullptr);
    relative.setPropertyIndex(0);
    relative.setPropertyOffset(0);
    EXPECT_EQ(
        directProperty.count() + bulkChanged.count() + snapshotChanged.count() + relativeProperty.count(), 0);

    // From here each setter is called twice with a new value; the first call must signal and the
    // second must not.
    direct.setAttribute("displayName");
    direct.setAttribute("displayName");
    direct.setPropertyName("pitch");
    direct.setPropertyName("pitch");
    direct.setBulkEditModel(&bulk);
    direct.setBulkEditModel(&bulk);
    // Here master is just a managed object to hand over and get back.
    direct.setSnapshot(master);
    direct.setSnapshot(master);
    relative.setPropertyIndex(2);
    relative.setPropertyIndex(2);
    relative.setPropertyOffset(1);
    relative.setPropertyOffset(1);
    // One signal for the attribute and one for the name. The bulk model and the snapshot have
    // signals of their own and add nothing here.
    EXPECT_EQ(directProperty.count(), 2);
    EXPECT_EQ(bulkChanged.count(), 1);
    EXPECT_EQ(snapshotChanged.count(), 1);
    // One for the index and one for the offset, as either of them moves the position.
    EXPECT_EQ(relativeProperty.count(), 2);
    EXPECT_EQ(direct.snapshot(), master);
    // An empty attribute is not a missing one: it names no descriptor property.
    direct.setAttribute(QByteArray(""));
    // QByteArray("") is empty but not null, unlike the QByteArray() used for no attribute at all,
    // so it counts as a third change.
    EXPECT_EQ(directProperty.count(), 3);
}

TEST_F(ControlSurfaceLinkTest, AnAttributeTargetsThePropertysDescriptor)
{
    MixerGroup* bus = group(QStringLiteral("A"));
    auto* accessors = qobject_cast<PropertyAccessorInterface*>(bus);
    ASSERT_NE(accessors, nullptr);
    struct Case
    {
        const char* property;
        const char* attribute;
        bool targetsDescriptor;
        bool targetValid;
    };
    // Validity and target are separate. An unknown attribute still reaches the descriptor but is
    // not valid on it; an unknown property with an attribute has no target, and without one it
    // keeps the bus as target but is invalid.
    const Case cases[] = {
        { "volume", nullptr, false, true },
        { "volume", "displayName", true, true },
        { "volume", "noSuchAttribute", true, false },
        { "noSuchProperty", "displayName", false, false },
        { "noSuchProperty", nullptr, false, false },
    };
    for (const Case& c : cases) {
        DirectPropertyLink link(bus, c.property);
        // A missing attribute is passed as a null QByteArray, which leaves the link on the object
        // itself.
        link.setAttribute(c.attribute ? QByteArray(c.attribute) : QByteArray());
        SCOPED_TRACE(std::string(c.property) + "/" + (c.attribute ? c.attribute : "-"));
        if (c.targetsDescriptor) {
            EXPECT_EQ(link.target(), accessors->descriptor(c.property));
            // Needed beside the comparison above, which would also hold if both sides were null.
            EXPECT_NE(link.target(), nullptr);
        } else if (c.attribute) {
            EXPECT_EQ(link.target(), nullptr);
        } else {
            EXPECT_EQ(link.target(), bus);
        }
        EXPECT_EQ(link.isTargetValid(), c.targetValid);
        // The name to use on the target: the attribute where one is set, otherwise the property.
        EXPECT_EQ(link.effectivePropertyName(), QByteArray(c.attribute ? c.attribute : c.property));
    }
    DirectPropertyLink name(bus, "volume");
    name.setAttribute("displayName");
    ASSERT_NE(name.target(), nullptr);
    // Reading the attribute from the target gives the text for display, "Volume", and not the
    // bus's volume.
    EXPECT_EQ(name.target()->property("displayName").toString(), QStringLiteral("Volume"));
}

TEST_F(ControlSurfaceLinkTest, ARelativeLinkIsValidUpToTheEndOfThePropertyList)
{
    MixerEffect* eq = addEffect(group(QStringLiteral("A")), "ThreeEQEffect");
    const QList<QByteArray> names = controlPropertyNames(eq);
    // Two names are needed so that size - 2 below is a valid index.
    ASSERT_GE(names.size(), 2);
    RelativePropertyLink link;
    link.setObject(eq);
    // The position is index plus offset. With five names, 3 + 1 is the last one, while 3 + 2 is
    // one past the end and makes the link invalid with an empty name.
    link.setPropertyIndex(names.size() - 2);
    link.setPropertyOffset(1);
    EXPECT_TRUE(link.isValid());
    EXPECT_EQ(link.propertyName(), names.last());
    EXPECT_TRUE(link.isTargetValid());
    link.setPropertyOffset(2);
    EXPECT_FALSE(link.isValid());
    EXPECT_TRUE(link.propertyName().isEmpty());
    EXPECT_FALSE(link.isTargetValid());
    // The displayed name of the property at a position.
    link.setPropertyOffset(0);
    link.setAttribute("displayName");
    // With offset 0 the link is back on the last name but one, and the attribute moves the target
    // from the effect to that property's descriptor.
    EXPECT_EQ(
        link.target(), qobject_cast<PropertyAccessorInterface*>(eq)->descriptor(names.at(names.size() - 2)));
    // An object without a descriptor list offers nothing.
    QObject plain;
    link.setObject(&plain);
    EXPECT_FALSE(link.isValid());
}

TEST_F(ControlSurfaceLinkTest, ContextAndSelectionLinksEmptyThemselvesWhenTheirObjectGoes)
{
    EditorContextLink contextLink;
    SelectionModelLink selectionLink;
    QSignalSpy contextChanged(&contextLink, &EditorContextLink::editorContextChanged);
    QSignalSpy selectionChanged(&selectionLink, &SelectionModelLink::selectionModelChanged);
    {
        // Both objects live only in this inner block, while the links and spies outlast it.
        EditorContext shown(mixer, nullptr);
        ManagedObjectSelectionModel model;
        contextLink.setObject(&shown);
        contextLink.setObject(&shown);
        selectionLink.setObject(&model);
        // Objects of another kind count as none.
        selectionLink.setObject(&shown);
        EXPECT_EQ(contextLink.editorContext(), &shown);
        EXPECT_EQ(selectionLink.selectionModel(), nullptr);
        selectionLink.setObject(&model);
        EXPECT_EQ(contextChanged.count(), 1);
        // Three changes: the model, then none because a context is not a selection model, then the
        // model again.
        EXPECT_EQ(selectionChanged.count(), 3);
    }
    EXPECT_EQ(contextLink.editorContext(), nullptr);
    EXPECT_EQ(selectionLink.selectionModel(), nullptr);
    // Destroying the objects adds one signal to each link, so listeners learn of it without a call
    // to setObject.
    EXPECT_EQ(contextChanged.count(), 2);
    EXPECT_EQ(selectionChanged.count(), 4);
}

TEST_F(ControlSurfaceLinkTest, AGraphicsViewLinkNeverDanglesAfterItsViewGoes)
{
    GraphicsViewLink link;
    QSignalSpy changed(&link, &GraphicsViewLink::graphicsViewChanged);
    // Made with new so that the test can delete it while the link is still in use.
    auto* view = new QGraphicsView;
    link.setObject(view);
    link.setObject(view);
    EXPECT_EQ(link.graphicsView(), view);
    EXPECT_EQ(changed.count(), 1);
    delete view;
    // The link reads null by itself. Unlike the context and selection links it does not signal the
    // destruction, as the count of 1 at the end shows.
    EXPECT_EQ(link.graphicsView(), nullptr);
    // The context then clears it: nothing is left to announce.
    link.setObject(nullptr);
    EXPECT_EQ(changed.count(), 1);
}
