// The deck's property controls: dials in their style sizes with centred captions, drop-downs,
// toggle and side-chain buttons, button groups and number boxes, driven by mouse input and
// checked against the properties they write.
#include "WindowedStartUp.h"
#include "DeckTestSupport.h"
#include "DescribedObject.h"

#include "AppStyleProperties.h"
#include "AutomatablePropertyAccessor.h"
#include "Controls/ButtonGroup.h"
#include "Controls/ButtonGroupGraphicsWidget.h"
#include "Controls/ControlSurfaceBindableSource.h"
#include "Controls/DialGraphicsWidget.h"
#include "Controls/DropdownGraphicsWidget.h"
#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "Controls/NumberBoxGraphicsWidget.h"
#include "ControlSurfaces/ControlSurfaceLink.h"
#include "ControlSurfaces/PropertyBindingDelegate.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Deck/DeckButtonIcons.h"
#include "Deck/DeckControls.h"
#include "Deck/DialControl.h"
#include "Model/EnumPropertyDescriptor.h"
#include "Model/IntPropertyDescriptor.h"
#include "Model/RandomizerModulator.h"

#include <QPointer>
#include <QSignalSpy>

namespace {

// Puts single deck controls into a scene, works them with the mouse or by direct calls, and checks
// both directions of a binding: what a control shows of its property and what it writes back. The
// properties belong to the mixer bus or to a small described object, whose descriptors a test adds
// as needed. Plain fields of that object are set first and a new accessor is given to the control
// afterwards, so that it reads the new value. Edits on the bus are followed further, through the
// undo stack and back.
class DeckControlsTest : public DeckTest
{
protected:
    // Puts a control into the scene at the point, sized by its layout.
    template<typename Control>
    Control* place(Control* control, const QPointF& at = QPointF(100, 60))
    {
        // The scene takes ownership here. The size has to be set by hand because no layout
        // surrounds the control, and the events still waiting are handled before returning so that
        // positions are final when a test aims the mouse.
        scene->addItem(control);
        control->setPos(at);
        control->resize(control->effectiveSizeHint(Qt::PreferredSize));
        control->setContext(editorContext, ControlContext::SnapshotInView);
        QCoreApplication::processEvents();
        return control;
    }

    QPointF centreOf(QGraphicsItem* item) const { return item->mapToScene(item->boundingRect().center()); }
    // The text of the step that undo would take back next; with nothing to undo, QUndoStack gives
    // an empty text.
    QString topText() const { return undoStack()->text(undoStack()->index() - 1); }

    DescribedObject object;
};

TEST_F(DeckControlsTest, DialSizesComeFromTheStyleTable)
{
    // The last row is a size outside the named ones and gets 44, the same as Small.
    const struct
    {
        int size;
        int diameter;
    } cases[] = {{DeckDialControl::Small, 44}, {DeckDialControl::Large, 50}, {DeckDialControl::ExtraLarge, 72}, {5, 44}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        auto* control = place(createDeckDialControl(static_cast<PropertyAccessorInterface*>(bus), "volume",
            QColor(217, 0, 66), c.size));
        EXPECT_EQ(control->dialGraphicsWidget()->preferredSize(), QSizeF(c.diameter, c.diameter));
        // The preferred size is what the dial asks for and this is what the layout gave it; a
        // squeezed dial would pass the first check and fail here.
        EXPECT_EQ(control->dialGraphicsWidget()->size().height(), c.diameter);
        // The next control goes to the same point, so this one is removed first; deleting an item
        // also takes it out of its scene.
        delete control;
    }
    // A style without the keys gives dials of no size.
    setAppStyleProperties({});
    EXPECT_EQ(DeckDialControl::dialDiameter(DeckDialControl::Large), 0);
    // The style properties are shared beyond this test, so the shipped table is loaded again. The
    // diameter follows both changes, 50 to 0 and back to 50, so it isn't kept from an earlier
    // call.
    ShippedStyleTable().SetUp();
    EXPECT_EQ(DeckDialControl::dialDiameter(DeckDialControl::Large), 50);
}

TEST_F(DeckControlsTest, CaptionsStayCentredAboveTheDialAndWidenedOnesAreShortenedInTheMiddle)
{
    object.addDescriptor("choice", new IntPropertyDescriptor(QStringLiteral("A Rather Long Caption For A Dial"), 0, 0, 10, false, QString()));
    // One short and one long caption, as a long text is what could push the label off the dial's
    // centre.
    for (const QByteArray& name : {QByteArray("volume"), QByteArray("choice")}) {
        SCOPED_TRACE(name.constData());
        DeckDialControl* control = name == "volume"
            ? createDeckDialControl(static_cast<PropertyAccessorInterface*>(bus), name, Qt::red, 0)
            : createDeckDialControl(static_cast<PropertyAccessorInterface*>(&object), name, Qt::red, 0);
        place(control);
        EXPECT_EQ(control->captionLabel()->text(), control->propertyAccessor()->displayName());
        EXPECT_NEAR(centreOf(control->captionLabel()).x(), centreOf(control->dialGraphicsWidget()).x(), 1.0);
        EXPECT_LT(control->captionLabel()->mapToScene(0, 0).y(), control->dialGraphicsWidget()->mapToScene(0, 0).y());
        delete control;
    }

    auto* control = place(createDeckDialControl(static_cast<PropertyAccessorInterface*>(&object), "choice", Qt::red, 0));
    // Measured before widening, because the 16 expected below are added to this width.
    const qreal width = control->effectiveSizeHint(Qt::PreferredSize).width();
    control->setWidenedCaption();
    EXPECT_EQ(control->preferredWidth(), width + 16);
    // The middle is cut out: "A Rat" at the start and "Dial" at the end remain, with the single
    // character U+2026 between them in place of three full stops.
    const QString shown = control->captionLabel()->shownText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("A Rat"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("Dial"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
}

TEST_F(DeckControlsTest, ADeckDialDragIsOneNamedStepAndItsValueLabelFollows)
{
    auto* control = place(createDeckDialControl(static_cast<PropertyAccessorInterface*>(bus), "volume",
        QColor(217, 0, 66), DeckDialControl::Large));
    // Setting up the project may have left steps on the stack, so the test counts from here
    // instead of from zero.
    const int before = undoStack()->count();
    const QString shownBefore = control->valueLabel()->text();
    drag(centreOf(control->dialGraphicsWidget()), -60);
    EXPECT_LT(bus->floatPropertyValue("volume"), 0.0f);
    // A drag sends several mouse moves, and they have to end up in one step, or one undo wouldn't
    // bring the old volume back.
    EXPECT_EQ(undoStack()->count(), before + 1);
    EXPECT_EQ(topText(), QStringLiteral("Set Volume"));
    EXPECT_NE(control->valueLabel()->text(), shownBefore);
    EXPECT_TRUE(control->valueLabel()->text().startsWith(QLatin1Char('-'))) << control->valueLabel()->text().toStdString();
    undoStack()->undo();
    EXPECT_FLOAT_EQ(bus->floatPropertyValue("volume"), 0.0f);
    // Undo changes the property without the control's help, so the label and the dial have to
    // follow it by themselves.
    EXPECT_EQ(control->valueLabel()->text(), shownBefore);
    EXPECT_FLOAT_EQ(control->dialGraphicsWidget()->value(), 0.0f);
}

TEST_F(DeckControlsTest, TheModulationRingOfAVolumeGivesEightyAtFullAndMakesOneRandomizer)
{
    auto* control = place(createDeckDialControl(static_cast<PropertyAccessorInterface*>(bus), "volume",
        QColor(217, 0, 66), DeckDialControl::Large));
    // Modulators hang on the automatable kind of accessor, so the control must have been given one
    // for the bus.
    auto* volume = qobject_cast<AutomatablePropertyAccessor*>(control->propertyAccessor());
    ASSERT_NE(volume, nullptr);
    ASSERT_TRUE(volume->isModulatable()) << "a bus owns its properties";
    const QPointF dial = centreOf(control->dialGraphicsWidget());
    // Alt drags the ring; far enough takes it to 100 %.
    drag(dial, 400, Qt::AltModifier);
    // Asserted, because first() is called on the list next.
    ASSERT_EQ(volume->modulators().size(), 1);
    auto* randomizer = qobject_cast<RandomizerModulator*>(volume->modulators().first());
    ASSERT_NE(randomizer, nullptr);
    EXPECT_FLOAT_EQ(randomizer->amount(), 80.0f);
    EXPECT_EQ(topText(), QStringLiteral("Set Modulator"));
    EXPECT_FLOAT_EQ(control->dialGraphicsWidget()->modulationPercentage(), 100.0f);
    // Half way back: the same randomizer, 40.
    drag(dial, -100, Qt::AltModifier);
    // The second gesture must find the existing randomizer; a second one would add its own amount
    // to the modulation.
    EXPECT_EQ(volume->modulators().size(), 1);
    EXPECT_EQ(volume->modulators().first(), randomizer);
    // The amount is compared with the ring's own reading, so the test doesn't depend on how far
    // 100 units of dragging turn it. At 50 % the result would be 80 * 50 / 100 = 40.
    EXPECT_NEAR(randomizer->amount(), 80.0f * control->dialGraphicsWidget()->modulationPercentage() / 100.0f, 0.01f);
    EXPECT_LT(randomizer->amount(), 80.0f);
    // One undo per gesture: the second, then the first with the randomizer itself.
    undoStack()->undo();
    // The first undo takes back only the change of amount, so the randomizer is still in place and
    // can be read.
    EXPECT_FLOAT_EQ(randomizer->amount(), 80.0f);
    undoStack()->undo();
    // The second undo removes the randomizer from the property, and the pointer to it isn't used
    // after this.
    EXPECT_TRUE(volume->modulators().isEmpty());
}

TEST_F(DeckControlsTest, ARightClickOpensThePropertyMenuOnTheDialOnly)
{
    auto* control = place(createDeckDialControl(static_cast<PropertyAccessorInterface*>(bus), "volume",
        QColor(217, 0, 66), DeckDialControl::Large));
    EXPECT_EQ(rightClickMenu(centreOf(control->captionLabel())), QStringList{QStringLiteral("<none>")});
    EXPECT_EQ(rightClickMenu(centreOf(control->valueLabel())), QStringList{QStringLiteral("<none>")});
    const QStringList onDial = rightClickMenu(centreOf(control->dialGraphicsWidget()));
    // The menu may hold further entries, so the test looks for these two instead of comparing the
    // whole list.
    EXPECT_TRUE(onDial.contains(QStringLiteral("Add Automation"))) << onDial.join(", ").toStdString();
    EXPECT_TRUE(onDial.contains(QStringLiteral("Add Modulation"))) << onDial.join(", ").toStdString();
}

TEST_F(DeckControlsTest, DialsAreControlSurfaceSourcesWhileTheyLive)
{
    // The control is deleted by hand below and never enters the scene: being made is enough to be
    // registered as a source.
    QPointer<DeckDialControl> control = createDeckDialControl(static_cast<PropertyAccessorInterface*>(bus), "volume",
        Qt::red, 0);
    ControlSurfaceBindableSource* source = qobject_cast<ControlSurfaceBindableSource*>(control.data());
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(ControlSurfaceBindableRegistry::instance()->containsSource(source));
    EXPECT_EQ(source->renderer(), control->dialGraphicsWidget());
    // The caller owns the new delegate, hence the unique_ptr.
    std::unique_ptr<QObject> delegate(source->createBindingDelegate());
    auto* binding = qobject_cast<PropertyBindingDelegate*>(delegate.get());
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->link()->object(), bus);
    EXPECT_EQ(binding->link()->propertyName(), QByteArray("volume"));
    // The source compares what a delegate points at: volume on this bus fits, while pitch on the
    // same bus, tried next, doesn't.
    EXPECT_TRUE(source->isBoundTo(binding));
    DirectPropertyLink other(bus, "pitch");
    // The delegate uses the link declared before it; locals are destroyed in reverse order, so the
    // link outlives it.
    PropertyBindingDelegate otherBinding(&other);
    EXPECT_FALSE(source->isBoundTo(&otherBinding));
    DirectPropertyLink missing(bus, "noSuchProperty");
    EXPECT_FALSE(missing.isValid());

    // A control may lose its property while it stays registered. It then has nothing to bind: no
    // delegate is made, and a delegate that matched before no longer does.
    control->setPropertyAccessor(nullptr);
    EXPECT_EQ(source->createBindingDelegate(), nullptr);
    EXPECT_FALSE(source->isBoundTo(binding));
    delete control.data();
    // Deleting the control has to take it off the register, or a control surface could reach a
    // dead object. The source pointer serves as a mere address here.
    EXPECT_FALSE(ControlSurfaceBindableRegistry::instance()->containsSource(source));
}

TEST_F(DeckControlsTest, DropdownsOfferTheDescriptorsValuesInTheirOrder)
{
    // Values count from an offset of 1, so A, B and C stand for 1, 2 and 3, not for their list
    // positions 0, 1 and 2.
    object.addDescriptor("choice",
        new EnumPropertyDescriptor(QStringLiteral("Mode"), 1, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, 1));
    auto* control = place(new DropdownControl(true));
    control->setPropertyAccessor(object.createPropertyAccessor("choice", nullptr));
    EXPECT_EQ(control->captionLabel()->text(), QStringLiteral("Mode"));
    const struct
    {
        const char* name;
        QList<int> values;
        QStringList items;
        QList<int> recorded;
    } cases[] = {
        {"all values from the offset", {}, {"A", "B", "C"}, {1, 2, 3}},
        {"restricted and reordered", {3, 1}, {"C", "A"}, {3, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty list means no restriction. With (3, 1) the given order counts as well: C comes
        // first and A second, and B is left out.
        control->setValues(c.values);
        QStringList items;
        for (int i = 0; i < control->dropdown()->count(); ++i)
            items << control->dropdown()->itemText(i);
        EXPECT_EQ(items, c.items);
        // The values recorded next to the items lead from a chosen index back to a number, so they
        // must keep the same order as the texts.
        EXPECT_EQ(control->itemValues().values(), c.recorded);
    }
    // The value 2 has no item among (3, 1): the first item shows.
    object.choice = 2;
    control->setPropertyAccessor(object.createPropertyAccessor("choice", nullptr));
    EXPECT_EQ(control->dropdown()->currentIndex(), 0);

    // Choosing an item writes the value it stands for.
    control->setValues({});
    // Calling itemClicked by name reports a choice without opening the list. With the restriction
    // lifted, index 1 is B, which stands for 2.
    QMetaObject::invokeMethod(control->dropdown(), "itemClicked", Q_ARG(int, 1));
    EXPECT_EQ(object.choice, 2);

    // Whole numbers in a range.
    object.addDescriptor("flag", new IntPropertyDescriptor(QStringLiteral("Count"), 0, 0, 4, false, QString()));
    control->setPropertyAccessor(object.createPropertyAccessor("flag", nullptr));
    QStringList numbers;
    for (int i = 0; i < control->dropdown()->count(); ++i)
        numbers << control->dropdown()->itemText(i);
    // Both ends of the range are offered, so 0 to 4 makes five items.
    EXPECT_EQ(numbers, (QStringList{"0", "1", "2", "3", "4"}));

    // Fixed texts stand for their indexes; an index without a value writes 0.
    object.other = 1;
    control->setPropertyAccessor(new PropertyAccessor(&object, "other"));
    // This accessor comes without a descriptor to take values from, so the list stays empty until
    // setItems fills it.
    EXPECT_EQ(control->dropdown()->count(), 0);
    control->setItems({QStringLiteral("Off"), QStringLiteral("On")});
    // The texts arrive after the property, and the selection is still found: the value 1 picks the
    // second text.
    EXPECT_EQ(control->dropdown()->currentText(), QStringLiteral("On"));
    // There is no item 7. The field held 1 before, so the 0 read below shows that something was
    // written.
    QMetaObject::invokeMethod(control->dropdown(), "itemClicked", Q_ARG(int, 7));
    EXPECT_EQ(object.other, 0);
}

TEST_F(DeckControlsTest, ButtonsWriteWhatTheyShowInvertedOrAsSidechainBytes)
{
    const QIcon icon = createToggleIcon();
    auto* button = place(new ButtonControl(icon, false), QPointF(40, 40));
    button->setPropertyAccessor(new PropertyAccessor(&object, "flag"));
    EXPECT_FALSE(button->button()->isChecked());
    // The click goes through the window and not to the button directly, so position, stacking and
    // mouse handling in the scene are covered too.
    QTest::mouseClick(window(), Qt::LeftButton, {}, windowPoint(centreOf(button->button())));
    EXPECT_TRUE(object.flag);
    EXPECT_TRUE(button->button()->isChecked());

    // Inverted: lit for false, and checking it writes false.
    object.flag = false;
    // Set before the new accessor, so that the value is already read in the inverted sense.
    button->setInverted(true);
    button->setPropertyAccessor(new PropertyAccessor(&object, "flag"));
    EXPECT_TRUE(button->button()->isChecked());
    object.flag = true;
    button->setPropertyAccessor(new PropertyAccessor(&object, "flag"));
    EXPECT_FALSE(button->button()->isChecked());
    // The button is unlit because the flag is true; the click lights it, and lit means false.
    QTest::mouseClick(window(), Qt::LeftButton, {}, windowPoint(centreOf(button->button())));
    EXPECT_FALSE(object.flag);

    // Placed well to the right, so that clicks on one button can't land on the other.
    auto* sidechain = place(new SidechainButtonControl(icon, true), QPointF(200, 40));
    // Four bytes count as lit when one of them isn't zero, even if it is the second, and a single
    // byte 01 isn't lit as it lacks the full length. The lengths are passed explicitly because a
    // QByteArray made from a plain C string would end at the first zero.
    const struct
    {
        QByteArray stored;
        bool checked;
    } shown[] = {{QByteArray(), false}, {QByteArray("\x01\x00\x00\x00", 4), true},
        {QByteArray("\x00\x00\x00\x00", 4), false}, {QByteArray("\x00\x01\x00\x00", 4), true}, {QByteArray("\x01", 1), false}};
    for (const auto& c : shown) {
        SCOPED_TRACE(c.stored.toHex().constData());
        object.bytes = c.stored;
        sidechain->setPropertyAccessor(new PropertyAccessor(&object, "bytes"));
        EXPECT_EQ(sidechain->button()->isChecked(), c.checked);
    }
    object.bytes.clear();
    sidechain->setPropertyAccessor(new PropertyAccessor(&object, "bytes"));
    QTest::mouseClick(window(), Qt::LeftButton, {}, windowPoint(centreOf(sidechain->button())));
    // Starting from an empty value, the click writes the full four bytes with the first one set.
    EXPECT_EQ(object.bytes, QByteArray("\x01\x00\x00\x00", 4));
    QTest::mouseClick(window(), Qt::LeftButton, {}, windowPoint(centreOf(sidechain->button())));
    // Switching off writes four zero bytes and doesn't go back to the empty value.
    EXPECT_EQ(object.bytes, QByteArray("\x00\x00\x00\x00", 4));
}

TEST_F(DeckControlsTest, AButtonGroupWritesTheValueOfTheClickedButton)
{
    auto* control = new ButtonGroupControl;
    control->buttonGroup()->addIconButton(createTextButtonIcon(QStringLiteral("One"), 34, 16), 1, 0, 0);
    // The ids 1 and 3 differ from the positions 0 and 1, so a group that wrote positions would
    // store 1 for this button instead of 3.
    SimpleButtonGraphicsWidget* three
        = control->buttonGroup()->addIconButton(createTextButtonIcon(QStringLiteral("Three"), 34, 16), 3, 0, 1);
    object.choice = 1;
    control->setPropertyAccessor(new PropertyAccessor(&object, "choice"));
    // Placed once both buttons are in, because the control's size is taken from its content at
    // this moment.
    place(control);
    EXPECT_EQ(control->buttonGroup()->group()->checkedId(), 1);
    QTest::mouseClick(window(), Qt::LeftButton, {}, windowPoint(centreOf(three)));
    EXPECT_EQ(object.choice, 3);
    EXPECT_TRUE(three->isChecked());
}

TEST_F(DeckControlsTest, NumberBoxesShowTheirPropertyAndAbbreviateOnlyWithALimit)
{
    // Zero and negative limits are turned into -1, which stands for no limit; a positive one is
    // kept as it is.
    const struct
    {
        int maximum;
        int expected;
    } cases[] = {{0, -1}, {-3, -1}, {5, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maximum);
        // These boxes never enter the scene, so the test owns them itself.
        std::unique_ptr<NumberBoxControl> control(
            createNumberBoxControl(static_cast<PropertyAccessorInterface*>(bus), "volume", QColor(250, 199, 71), c.maximum));
        EXPECT_EQ(control->numberBox()->maximumCharacters, c.expected);
        EXPECT_EQ(control->numberBox()->barColor(), QColor(250, 199, 71));
        // Box and control must share the very same accessor, or the two could edit and show
        // different things.
        EXPECT_EQ(control->numberBox()->propertyAccessor(), control->propertyAccessor());
        // The factory makes boxes without a caption; the label is null then and has to be checked
        // before use.
        EXPECT_EQ(control->captionLabel(), nullptr);
    }
    auto* captioned = place(new NumberBoxControl(true));
    captioned->setPropertyAccessor(bus->createPropertyAccessor("pitch", nullptr));
    EXPECT_EQ(captioned->captionLabel()->text(), captioned->propertyAccessor()->displayName());
    // The bus is changed from outside and the accessor stays the same, so the new text can only
    // come from the box following its property.
    bus->setPropertyValue("pitch", 3.0f);
    EXPECT_TRUE(captioned->numberBox()->text().startsWith(QLatin1Char('3'))) << captioned->numberBox()->text().toStdString();
}

} // namespace
