// The built-in layout: its tree of modes, its strips and banks, the mode buttons and texts,
// effects and parameters, flip and metering, on a fake device over the project mixer.
#include "LayoutTestSupport.h"

#include "ControlSurfaces/ControlSurface.h"
#include "ControlSurfaces/ControlSurfaceEditState.h"
#include "ControlSurfaces/MidiControlSurfaceProtocol.h"
#include "FakeMidiDevices.h"
#include "Model/MixerVCA.h"

#include <algorithm>

using namespace ControlSurfaceControlId;

namespace {

// Drives the built-in layout by pressing controls on a device object, then reads back what the
// device shows and which binding group is current. Most tests add mixer objects, call buildSurface
// and press buttons; the first one sets up the surface by hand so that it can look at the layout
// before a view is current. Paths such as "rootValid/strip" lead through nested groups, and the
// empty path is the root. The Mackie test at the end works on bytes instead: it injects MIDI into
// a fake input and decodes what was written to the fake output, which needs a teardown order of
// its own.
class ControlSurfaceDefaultBindingsTest : public LayoutTest
{
protected:
    // Reads the live value from the device's edit state on each call, so a test can compare it
    // before and after a press. The name must be one the edit state knows, as the result is used
    // without a check.
    int offset(const char* name) const { return device->editState()->offset(QLatin1String(name))->offset(); }

    // The binding of a control in the tree.
    ControlSurfaceBinding* bindingOf(ControlSurfaceAssignment* assignment) const
    {
        // The list covers the whole tree, so matching the assignment is not enough: isInstalled
        // leaves out a binding that exists but is not in effect at the moment.
        for (ControlSurfaceBinding* binding : defaults->allBindings()) {
            if (binding->assignment() == assignment && binding->isInstalled())
                return binding;
        }
        // Null means that no installed binding uses this assignment; callers assert on it before
        // they use the result.
        return nullptr;
    }
};

} // namespace

TEST_F(ControlSurfaceDefaultBindingsTest, TheTreeStartsInvalidWithItsCurrentChildrenAndBecomesValidWithStrips)
{
    // The device and the bindings are made directly instead of through buildSurface, because the
    // states below must be read while there is neither a controller nor a current view.
    device = std::make_unique<LayoutDevice>(8, true);
    defaults = std::make_unique<ControlSurfaceDefaultBindings>(nullptr, device.get());
    // Each row pairs the path of a group with the name of its expected current child. Groups below
    // "rootValid" already have a current child although "rootValid" itself is not active: a group
    // keeps its choice whether or not it is in effect.
    const std::pair<const char*, const char*> currentChildren[] = {
        { "", "rootInvalid" },
        { "rootValid/strip", "track" },
        { "rootValid/strip/pan", "panDirection" },
        { "rootValid/strip/effect", "effectInvalid" },
        { "rootValid/strip/effect/effectValid", "effectSelect" },
        { "rootValid/strip/parameter", "parameterInvalid" },
        { "rootValid/strip/parameter/parameterValid", "parameterValue" },
        { "rootValid/strip/send", "sendValid" },
        { "rootValid/strip/send/sendValid", "sendValue" },
        { "rootValid/strip/eq", "eqInvalid" },
        { "rootValid/strip/eq/eqValid", "eqValue" },
        { "rootValid/navigation", "scroll" },
        { "rootValid/navigation/scroll", "navWindow" },
        { "rootValid/scrub", "scroll" },
        { "rootValid/scrub/scroll", "scrollValid" },
        { "rootValid/metering", "disabled" },
    };
    for (const auto& [path, child] : currentChildren) {
        ControlSurfaceBindingGroup* shown = current(QLatin1String(path));
        // Stops the test here, since the next line dereferences the group.
        ASSERT_NE(shown, nullptr) << path;
        EXPECT_EQ(shown->name(), QLatin1String(child)) << path;
    }
    // These groups have no current child. For "rootValid" this is not for want of children: the
    // next check lists four of them, so it does not pick one the way "rootValid/strip" does.
    for (const char* none :
        { "rootValid", "rootValid/strip/track", "rootValid/navigation/window", "rootValid/scrub/track" })
        EXPECT_EQ(current(QLatin1String(none)), nullptr) << none;
    // The lambda is called on the spot to build a const list. The comparison is sensitive to
    // order, so a child that moves within the tree fails it too.
    const QStringList children = [&] {
        QStringList names;
        for (ControlSurfaceBindingGroup* child : defaults->group(QStringLiteral("rootValid"))->childGroups())
            names << child->name();
        return names;
    }();
    EXPECT_EQ(children, (QStringList { "strip", "navigation", "scrub", "metering" }));
    // Only "root" and "rootInvalid" are installed: the fixed title, blank strips.
    EXPECT_TRUE(defaults->group(QStringLiteral("rootInvalid"))->isActive());
    EXPECT_FALSE(defaults->group(QStringLiteral("rootValid"))->isActive());

    // Once a view with strips is current, the links resolve and the layout becomes valid.
    group(QStringLiteral("Music"));
    // The controller joins the device to the bindings. The title is read after this and before any
    // view is current, so it comes from the invalid root.
    surfaceController
        = std::make_unique<ControlSurfaceBindingsController>(device.get(), defaults.get(), nullptr);
    EXPECT_EQ(device->shown(TitleText), QVariant(QStringLiteral("Zevo Sarnel")));
    view = std::make_unique<QWidget>();
    // The view is the delegate's parent and deletes it, which is why the delegate is kept as a
    // plain pointer next to an owning one for the view.
    viewDelegate = new ControlSurfaceViewDelegate(&selection, view.get());
    context = std::make_unique<EditorContext>(mixer, nullptr);
    // The context is set before the delegate becomes current, so the mixer behind the strips is
    // already known at the moment of the switch.
    viewDelegate->setEditorContext(context.get());
    viewDelegate->setAsCurrent();
    // No event loop turn is run between setAsCurrent and this check: the root has to change to its
    // valid child within the call.
    EXPECT_EQ(current(QString()), defaults->group(QStringLiteral("rootValid")));
    EXPECT_EQ(device->shown(AssignmentText), QVariant(QStringLiteral("TR")));
}

TEST_F(ControlSurfaceDefaultBindingsTest, EightStripsOfBindingsAndBanksThatStopAtTheLastFullBank)
{
    // Ten groups and at least one further strip make eleven or more, so eight strips cannot show
    // them all and the banks have to move.
    for (int i = 0; i < 10; ++i)
        group(QStringLiteral("G%1").arg(i));
    buildSurface(8);
    // Strips count from 0, so 7 is the last one on an eight-strip device and 8 must not be found.
    EXPECT_NE(device->findStripAssignment(Fader, 7), nullptr);
    EXPECT_EQ(device->findStripAssignment(Fader, 8), nullptr);
    auto* strips = defaults->objectsList(QStringLiteral("stripsList"));
    const QList<QObject*> shown = strips->objects();
    ASSERT_GE(shown.size(), 11);
    // The highest offset that still fills all eight strips. With 11 objects it is 3, which shows
    // objects 3 to 10.
    const int lastBank = shown.size() - 8;
    LinkGroup* stripLinks = defaults->linkGroup(QStringLiteral("stripLinks"));
    // The upper text holds a name cut to six characters, so expected names are shortened with
    // left(6) before they are compared.
    auto name = [&](int strip) { return device->shown(UpperText, strip).toString(); };
    EXPECT_EQ(name(0), qobject_cast<ManagedObject*>(shown.at(0))->stringPropertyValue("name").left(6));

    // A channel step moves the window by one object and a bank step by eight. With 11 objects the
    // offsets run 0, 1, then 3 instead of 9, and stay at 3 on the next bank step.
    device->press(ChannelRight);
    EXPECT_EQ(offset("stripIndex"), 1);
    EXPECT_EQ(stripLinks->objectLink(0)->target(), shown.at(1));
    device->press(BankRight);
    // The min keeps the check right for a longer list as well: with 17 objects or more a full bank
    // step to 9 is possible.
    EXPECT_EQ(offset("stripIndex"), std::min(9, lastBank));
    device->press(BankRight);
    // From 1, two bank steps cover up to 17, so the end is reached as long as the list has no more
    // than 25 objects.
    EXPECT_EQ(offset("stripIndex"), lastBank);
    // At the last offset the eighth strip holds the final object, so no strip is left empty.
    EXPECT_EQ(stripLinks->objectLink(7)->target(), shown.last());
    EXPECT_EQ(name(7), qobject_cast<ManagedObject*>(shown.last())->stringPropertyValue("name").left(6));
    // The lower end is limited too: from 3 the first press gives 0, not -5, and the second changes
    // nothing.
    device->press(BankLeft);
    device->press(BankLeft);
    EXPECT_EQ(offset("stripIndex"), 0);
}

TEST_F(ControlSurfaceDefaultBindingsTest, PanCyclesThroughItsModesAndTheAssignmentTextFollows)
{
    group(QStringLiteral("Music"));
    buildSurface();
    QStringList texts;
    // The first press only enters the pan mode, at its first text. The second and third step
    // through the other two, and the fourth wraps around to the first.
    for (int press = 0; press < 4; ++press) {
        device->press(Pan);
        texts << device->shown(AssignmentText).toString();
    }
    EXPECT_EQ(texts, (QStringList { "PN", "PE", "LF", "PN" }));
    // The button lamps follow the mode as well: Pan is lit and Track dark here, and pressing Track
    // turns Pan off again.
    EXPECT_EQ(device->shown(Pan), QVariant(true));
    EXPECT_EQ(device->shown(Track), QVariant(false));
    device->press(Track);
    EXPECT_EQ(device->shown(AssignmentText), QVariant(QStringLiteral("TR")));
    EXPECT_EQ(device->shown(Pan), QVariant(false));
}

TEST_F(ControlSurfaceDefaultBindingsTest, HoldingParametersMarksEveryStripAndReleasingReturnsToTheValues)
{
    Event* shown = event(QStringLiteral("Shot"));
    Parameter* p = addParameter(shown, QStringLiteral("P"));
    buildSurface();
    // With a parameter in view the mode finds something to show, so the release below ends in
    // "parameterValid" and not in "parameterInvalid".
    context->setParameterInView(p);
    // Outside the parameter mode the press enters it on release.
    device->control(Parameters)->receiveValue(1.0f);
    // The press and the release are sent separately, where press() would hide the difference:
    // after the press alone the mode must still be the old one.
    EXPECT_NE(current(QStringLiteral("rootValid/strip"))->name(), QStringLiteral("parameter"));
    device->control(Parameters)->receiveValue(0.0f);
    EXPECT_EQ(current(QStringLiteral("rootValid/strip"))->name(), QStringLiteral("parameter"));
    EXPECT_EQ(current(QStringLiteral("rootValid/strip/parameter"))->name(), QStringLiteral("parameterValid"));
    EXPECT_EQ(current(QStringLiteral("rootValid/strip/parameter/parameterValid"))->name(),
        QStringLiteral("parameterValue"));
    EXPECT_EQ(device->shown(AssignmentText), QVariant(QStringLiteral("PR")));
    // Held: every strip with a parameter says so.
    device->control(Parameters)->receiveValue(1.0f);
    // Once the mode is current the same button acts at once: the selecting group is shown for as
    // long as the button is down.
    EXPECT_EQ(current(QStringLiteral("rootValid/strip/parameter/parameterValid"))->name(),
        QStringLiteral("parameterSelect"));
    EXPECT_EQ(device->shown(LowerText, 0), QVariant(QStringLiteral("[Sel]")));
    // Here the release does not enter a mode; it only ends the hold and brings the values back.
    device->control(Parameters)->receiveValue(0.0f);
    EXPECT_EQ(current(QStringLiteral("rootValid/strip/parameter/parameterValid"))->name(),
        QStringLiteral("parameterValue"));
    EXPECT_NE(device->shown(LowerText, 0), QVariant(QStringLiteral("[Sel]")));
}

TEST_F(ControlSurfaceDefaultBindingsTest, APotButtonInTheEffectModeOpensThatEffectsProperties)
{
    MixerGroup* bus = group(QStringLiteral("Music"));
    for (const char* entity : { "ThreeEQEffect", "CompressorEffect", "ThreeEQEffect" })
        addEffect(bus, entity);
    buildSurface();
    // The effect mode works on the selected strip. Without a current object it would show
    // "effectInvalid", as the next test checks.
    selection.setCurrent(bus);
    device->press(Effects);
    EXPECT_EQ(current(QStringLiteral("rootValid/strip"))->name(), QStringLiteral("effect"));
    EXPECT_EQ(current(QStringLiteral("rootValid/strip/effect"))->name(), QStringLiteral("effectValid"));
    EXPECT_EQ(current(QStringLiteral("rootValid/strip/effect/effectValid"))->name(),
        QStringLiteral("effectSelect"));
    EXPECT_EQ(device->shown(TitleText), QVariant(QStringLiteral("Music: Effects")));
    // The expected names are read from the chain and not from the list of added entities, because
    // the chain may hold other effects, such as the bus fader, and in another order.
    const QList<MixerEffect*> effects = bus->effectChain()->effects();
    EXPECT_EQ(device->shown(LowerText, 2), QVariant(effects.at(2)->uiName().left(6)));

    device->press(PotButton, 2);
    // The chosen effect is the scroll offset plus the strip that was pressed. With an offset of 0,
    // strip 2 chooses effect 2.
    EXPECT_EQ(offset("effectCurrentIndex"), offset("effectIndex") + 2);
    EXPECT_EQ(current(QStringLiteral("rootValid/strip/effect/effectValid"))->name(),
        QStringLiteral("effectProperties"));
    // The link behind strip 0, which stands for the first of the properties on show.
    RelativePropertyLink* value
        = defaults->linkGroup(QStringLiteral("effectPropertyLinks"))->valuePropertyLink(0);
    // The bus fader is an exception: its properties are reached through the bus, so the link
    // targets the bus. The check allows for either case because it does not assume where the fader
    // sits in the chain.
    EXPECT_EQ(value->target(),
        effects.at(2)->metaObject()->className() == QByteArray("MixerBusFader") ? static_cast<QObject*>(bus)
                                                                                : effects.at(2));
    // The cursor keys now move through the properties, a bank of eight at most to the last.
    EXPECT_EQ(
        current(QStringLiteral("rootValid/navigation/scroll"))->name(), QStringLiteral("navProperties"));
    // Eight properties or fewer give 0, and the cursor key then leaves the offset alone. With nine
    // or more, one press moves it to 1.
    const int lastBank = std::max(0, int(controlPropertyNames(value->target()).size()) - 8);
    device->press(CursorRight);
    EXPECT_EQ(offset("effectPropertyIndex"), std::min(1, lastBank));
}

TEST_F(ControlSurfaceDefaultBindingsTest, TheEffectTitleNamesTheCurrentStripOrSaysThereIsNoSelection)
{
    group(QStringLiteral("Music"));
    // The local variable hides the fixture's vca() method, so the call needs "this".
    MixerVCA* vca = this->vca(QStringLiteral("Drums"));
    buildSurface();
    device->press(Effects);
    // The group is "effectInvalid" for want of a current strip; the title is what tells the user
    // why the strips are blank.
    EXPECT_EQ(current(QStringLiteral("rootValid/strip/effect"))->name(), QStringLiteral("effectInvalid"));
    EXPECT_EQ(device->shown(TitleText), QVariant(QStringLiteral("No Selection: Effects")));
    // The title changes with the selection alone, with no further press. A strip that has no
    // effects is still named, with "(None)" after it.
    selection.setCurrent(vca);
    EXPECT_EQ(device->shown(TitleText), QVariant(QStringLiteral("Drums: Effects (None)")));
}

TEST_F(ControlSurfaceDefaultBindingsTest, FlipSwapsTheFadersAndPotsOfEveryStripAndSwapsThemBack)
{
    group(QStringLiteral("Music"));
    buildSurface();
    ControlSurfaceAssignment* fader = device->findStripAssignment(Fader, 0);
    ControlSurfaceAssignment* pot = device->findStripAssignment(Pot, 0);
    // Both bindings are looked up before the flip and then followed by pointer. A new lookup
    // afterwards could not show that these same bindings changed their assignment.
    ControlSurfaceBinding* onFader = bindingOf(fader);
    ControlSurfaceBinding* onPot = bindingOf(pot);
    ASSERT_TRUE(onFader && onPot);
    device->press(Flip);
    EXPECT_TRUE(device->editState()->flag(QStringLiteral("stripsFlip"))->isChecked());
    // Flip exchanges the assignments of the two bindings: the fader's former binding now acts
    // through the pot, and the reverse.
    EXPECT_EQ(onFader->assignment(), pot);
    EXPECT_EQ(onPot->assignment(), fader);
    // The second press must restore the exact starting pairs, not merely clear the flag.
    device->press(Flip);
    EXPECT_FALSE(device->editState()->flag(QStringLiteral("stripsFlip"))->isChecked());
    EXPECT_EQ(onFader->assignment(), fader);
    EXPECT_EQ(onPot->assignment(), pot);
}

TEST_F(ControlSurfaceDefaultBindingsTest, MeteringStartsAsTheDeviceSaysAndTheModeButtonSwitchesIt)
{
    group(QStringLiteral("Music"));
    // Runs once for each starting state, so the mode button is tested in both directions.
    for (bool disabled : { true, false }) {
        buildSurface(8, disabled);
        EXPECT_EQ(current(QStringLiteral("rootValid/metering"))->name(),
            disabled ? QStringLiteral("disabled") : QStringLiteral("enabled"));
        EXPECT_EQ(device->shown(MeteringMode), QVariant(!disabled));
        // The mode also reaches the strips: each has its own meter switch, checked here on strip
        // 0, which agrees with the lamp of the mode button.
        EXPECT_EQ(device->shown(MeterEnable, 0), QVariant(!disabled));
        device->press(MeteringMode);
        EXPECT_EQ(current(QStringLiteral("rootValid/metering"))->name(),
            disabled ? QStringLiteral("enabled") : QStringLiteral("disabled"));
        EXPECT_EQ(device->shown(MeteringMode), QVariant(disabled));
        // The controller works on the bindings, so it goes before them. Both are dropped here so
        // that the next round builds a fresh surface with the other starting state.
        surfaceController.reset();
        defaults.reset();
    }
}

namespace {

QByteArray midi(std::initializer_list<int> list)
{
    // Taking ints lets callers write bytes such as 0xF0 in braces without a narrowing error where
    // char is signed; the cast keeps the low eight bits.
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

// One fake Mackie unit; its ports stay open until the project closes.
class MackieLayoutTest : public ControlSurfaceDefaultBindingsTest
{
protected:
    // The surface outlives the test: its unit closes its ports before the fake devices go, so
    // neither its output thread nor its reopening timer reaches them afterwards.
    void TearDown() override
    {
        // Both pointers are still null if the test stopped at an early assertion, so each is
        // checked on its own.
        if (mackie)
            mackie->teardown();
        if (unit) {
            // Port -1 selects none, which closes the port that index 0 opened.
            unit->setPropertyValue("inputPort", -1);
            unit->setPropertyValue("outputPort", -1);
        }
        // Released only after the last use of mackie and unit, which are plain pointers and keep
        // nothing alive.
        made.reset();
        ControlSurfaceDefaultBindingsTest::TearDown();
    }

    // What the unit's scribble strips show once every LCD write it received so far is applied:
    // two rows of 56 characters, 7 per strip. Other messages are passed over; a malformed LCD
    // write fails the test.
    QString scribbleStrips()
    {
        // Starts blank, and later writes replace earlier ones, so replaying all the output in
        // order gives the present display.
        QString screen(112, QLatin1Char(' '));
        const QByteArray out = devices.written(0);
        // An LCD write is these six bytes, one offset byte, the text and a closing 0xF7.
        const QByteArray lcdWrite = midi({ 0xF0, 0x00, 0x00, 0x66, 0x14, 0x12 });
        for (int start = out.indexOf(char(0xF0)); start >= 0; start = out.indexOf(char(0xF0), start + 1)) {
            const int end = out.indexOf(char(0xF7), start);
            // Without a closing byte the last message is not complete yet. It is left alone, and a
            // later call reads the whole output again.
            if (end < 0)
                break;
            const QByteArray message = out.mid(start, end - start + 1);
            if (!message.startsWith(lcdWrite))
                continue;
            // The shortest message with an offset has eight bytes: six of header, the offset and
            // the end. A shorter one gets -1 and is reported below. The cast keeps a byte above
            // 0x7F from turning negative.
            const int offset = message.size() > 7 ? static_cast<unsigned char>(message.at(6)) : -1;
            // Leaves out the seven leading bytes and the closing one. A 15-byte message therefore
            // carries seven characters, one field of one strip.
            const QByteArray text = message.mid(7, message.size() - 8);
            const bool printable
                = std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
            // The end may equal the screen size: seven characters at 105 end at 112 and fit. Empty
            // text needs its own test, because all_of is true for an empty range.
            if (offset < 0 || offset + text.size() > screen.size() || text.isEmpty() || !printable) {
                ADD_FAILURE() << "malformed LCD write " << message.toHex(' ').toStdString();
                continue;
            }
            // Replaces as many characters as it inserts, so the screen keeps its 112 characters
            // and the columns stay aligned.
            screen.replace(offset, text.size(), QString::fromLatin1(text));
        }
        return screen;
    }

    // Waits until strip `strip` shows these two fields.
    bool stripShows(int strip, const QString& name, const QString& value)
    {
        // The bytes arrive over time, so the screen is decoded again on each poll while the event
        // loop runs. After two seconds without a match the result is false.
        return QTest::qWaitFor(
            [&] {
                const QString screen = scribbleStrips();
                // Strip 3, for example, has its name in characters 21 to 27 and its value in 77 to
                // 83, which is 56 further on.
                return screen.mid(strip * 7, 7) == name && screen.mid(56 + strip * 7, 7) == value;
            },
            2000);
    }

    // One input and one output, so index 0 is the port on both sides.
    FakeMidiDevices devices { { QStringLiteral("In 1") }, { QStringLiteral("Out 1") } };
    ManagedObjectPtr made;
    // Stays null until the test has made the surface; TearDown relies on this.
    MackieControlSurface* mackie = nullptr;
    MidiControlSurfaceProtocol* unit = nullptr;
};

} // namespace

TEST_F(MackieLayoutTest, AMackieFaderMovesItsStripsBusAsOneUndoStep)
{
    registerControlSurfaceClasses();
    QList<MixerGroup*> buses;
    for (const char* name : { "A", "B", "C", "D" })
        buses << group(QLatin1String(name));
    made = createNewObject(workspace, QStringLiteral("MackieControlSurface"));
    mackie = qobject_cast<MackieControlSurface*>(made.data());
    ASSERT_NE(mackie, nullptr);
    // value(0) gives null for an empty list, so a surface without a protocol is caught by the
    // assertion below.
    unit = mackie->relationshipDestinations<MidiControlSurfaceProtocol>("protocols").value(0);
    ASSERT_NE(unit, nullptr);
    edit([&] {
        unit->setPropertyValue("inputPort", 0);
        unit->setPropertyValue("outputPort", 0);
    });
    // Everything after this depends on open ports: without them no injected byte would arrive and
    // no text would be written.
    ASSERT_TRUE(unit->isConnected());
    workspace->updateCustomBindings();
    ASSERT_NE(mackie->defaultBindings(), nullptr);
    view = std::make_unique<QWidget>();
    viewDelegate = new ControlSurfaceViewDelegate(&selection, view.get());
    context = std::make_unique<EditorContext>(mixer, nullptr);
    viewDelegate->setEditorContext(context.get());
    viewDelegate->setAsCurrent();
    QCoreApplication::processEvents();
    // Makes sure that strip 3 really drives bus D before its fader is moved.
    ASSERT_EQ(mackie->defaultBindings()->linkGroup(QStringLiteral("stripLinks"))->objectLink(3)->target(),
        buses.at(3));

    MixerGroup* d = buses.at(3);
    // Each strip's scribble strip shows its bus's name above its volume (0 dB, "0dB" centred).
    for (int strip = 0; strip < 4; ++strip)
        EXPECT_TRUE(stripShows(strip, QStringLiteral("  %1    ").arg(QLatin1Char('A' + strip)), QStringLiteral(" 0dB   ")))
            << strip << " [" << scribbleStrips().toStdString() << "]";
    const float before = d->floatPropertyValue("volume");
    // Taken after the setup edits, so that only the fader gesture is counted below.
    const int steps = undoCount();
    // Touch strip 3's fader, move it twice, let go.
    devices.inject(0, midi({ 0x90, 0x6B, 0x7F }));
    // A fader move is a pitch bend message with the low seven bits first: 0x00, 0x30 is 48 * 128 =
    // 6144 out of 16383.
    devices.inject(0, midi({ 0xE3, 0x00, 0x30 }));
    // Waits for the first move to take effect before the second is sent. Otherwise the two could
    // not be told apart and "first" might hold the old value.
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->floatPropertyValue("volume") != before; }, 2000));
    const float first = d->floatPropertyValue("volume");
    // Both data bytes at 0x7F give 16383, the top of the range.
    devices.inject(0, midi({ 0xE3, 0x7F, 0x7F }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->floatPropertyValue("volume") != first; }, 2000));
    // The same note with velocity 0 is the release, which ends the gesture.
    devices.inject(0, midi({ 0x90, 0x6B, 0x00 }));
    // At the top of its travel the fader gives +10 dB; only strip 3's value changed.
    EXPECT_TRUE(stripShows(3, QStringLiteral("  D    "), QStringLiteral(" 10dB  ")))
        << "[" << scribbleStrips().toStdString() << "] " << d->floatPropertyValue("volume");
    EXPECT_TRUE(stripShows(2, QStringLiteral("  C    "), QStringLiteral(" 0dB   ")));
    // Two moves between touch and release must add a single step.
    EXPECT_EQ(undoCount(), steps + 1);
    // The buses start out at the same volume, so the value read from D before the move serves for
    // the others too.
    for (MixerGroup* other : { buses.at(0), buses.at(1), buses.at(2) })
        EXPECT_FLOAT_EQ(other->floatPropertyValue("volume"), before);
    // One undo has to return to the value from before the touch, not to the one between the two
    // moves.
    dataSet->undoStack()->undo();
    EXPECT_FLOAT_EQ(d->floatPropertyValue("volume"), before);
}
