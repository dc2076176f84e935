// Select and current buttons of the strips, pressed through the built-in layout.
#include "LayoutTestSupport.h"

#include "ControlSurfaces/SelectionBindingDelegate.h"

using namespace ControlSurfaceControlId;

namespace {

// Gives the tests two mixer groups on a two-strip surface. Strip 0 is a and strip 1 is b, which
// SetUp asserts because the tests address strips by index.
class SelectionBindingDelegateTest : public LayoutTest
{
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        a = group(QStringLiteral("A"));
        b = group(QStringLiteral("B"));
        buildSurface(2);
        const QList<QObject*> strips = defaults->objectsList(QStringLiteral("stripsList"))->objects();
        ASSERT_GE(strips.size(), 2);
        ASSERT_EQ(strips.at(0), a);
        ASSERT_EQ(strips.at(1), b);
    }

    MixerGroup* a = nullptr;
    MixerGroup* b = nullptr;
};

} // namespace

TEST_F(SelectionBindingDelegateTest, APressSelectsOnlyItsStripAndShiftAddsIt)
{
    device->press(Select, 0);
    EXPECT_EQ(selection.selection(), QList<ManagedObject*> { a });
    EXPECT_EQ(selection.current(), a);
    EXPECT_EQ(device->shown(Select, 0), QVariant(true));
    device->press(Select, 1);
    EXPECT_EQ(selection.selection(), QList<ManagedObject*> { b });
    EXPECT_EQ(selection.current(), b);
    EXPECT_EQ(device->shown(Select, 0), QVariant(false));

    // Shift is held across the press and let go right after it; left down, it would also apply to
    // the plain press that closes this test.
    device->control(ModifierShift)->receiveValue(true);
    device->press(Select, 0);
    device->control(ModifierShift)->receiveValue(false);
    // The order within the selection is not fixed here, so both sides are compared as sets.
    const QList<ManagedObject*> both = selection.selection();
    EXPECT_EQ(QSet<ManagedObject*>(both.begin(), both.end()), (QSet<ManagedObject*> { a, b }));
    EXPECT_EQ(selection.current(), a);
    // A selected strip pressed again is left alone in the selection.
    device->press(Select, 1);
    // Without Shift, {a, b} shrinks to b alone although b was already selected.
    EXPECT_EQ(selection.selection(), QList<ManagedObject*> { b });
}

TEST_F(SelectionBindingDelegateTest, AHeldSelectOnASelectedStripExtendsTheSelection)
{
    device->press(Select, 0);
    // Raw values are sent instead of press(), so that strip 0 stays down while strip 1 goes down
    // and up; strip 0 is released last.
    device->control(Select, 0)->receiveValue(1.0f);
    device->control(Select, 1)->receiveValue(1.0f);
    device->control(Select, 1)->receiveValue(0.0f);
    device->control(Select, 0)->receiveValue(0.0f);
    EXPECT_EQ(selection.selection().size(), 2);
    EXPECT_EQ(selection.current(), b);
}

TEST_F(SelectionBindingDelegateTest, TheCurrentLightNeedsSeveralSelectedObjects)
{
    selection.setSelection({ a });
    selection.setCurrent(a);
    // Being current is not enough: with a alone selected its light stays off, and it comes on once
    // b joins the selection.
    EXPECT_EQ(device->shown(Current, 0), QVariant(false));
    selection.setSelection({ a, b });
    EXPECT_EQ(device->shown(Current, 0), QVariant(true));
    EXPECT_EQ(device->shown(Current, 1), QVariant(false));
    device->press(Current, 1);
    EXPECT_EQ(selection.current(), b);
    EXPECT_EQ(device->shown(Current, 1), QVariant(true));
    EXPECT_EQ(device->shown(Current, 0), QVariant(false));
}
