// The TouchOSC surface: its addresses, its settings panel, and the mixer driven over loopback.
#include "BindableTestSupport.h"
#include "LayoutTestSupport.h"

#include "ControlSurfaces/ControlSurface.h"
#include "ControlSurfaces/ControlSurfaceBindable.h"
#include "ControlSurfaces/ControlSurfaceBindingView.h"
#include "ControlSurfaces/MidiControlSurfaceProtocol.h"
#include "ControlSurfaces/OscControlSurfaceAssignment.h"
#include "ControlSurfaces/OscControlSurfaceProtocol.h"
#include "ControlSurfaces/OscMessage.h"
#include "ControlSurfaces/OscTransport.h"
#include "ControlSurfaces/PropertyBindingDelegate.h"
#include "ActionCounter.h"
#include "ControlSurfaces/TouchOscControlSurfaceDevice.h"
#include "Browser/BrowserWidget.h"
#include "Deck/DeckStackWidget.h"
#include "Deck/EffectsDeckTab.h"
#include "Editor/SelectionGraphicsItem.h"
#include "Deck/DeckWidget.h"
#include "Editor/MixerView.h"
#include "Mixer/MixerViewsTabWidget.h"

#include <QLabel>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QTreeView>
#include <QUdpSocket>

#include <limits>

using namespace ControlSurfaceControlId;

namespace {

quint16 freePort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

class TouchOscControlSurfaceDeviceTest : public LayoutTest
{
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        registerControlSurfaceClasses();
    }

    void TearDown() override
    {
        surface.reset();
        LayoutTest::TearDown();
    }

    // A new TouchOSC surface of the project, attached as a window activation attaches it.
    TouchOscControlSurface* makeSurface()
    {
        surface = createNewObject(workspace, QStringLiteral("TouchOscControlSurface"));
        auto* touch = qobject_cast<TouchOscControlSurface*>(surface.data());
        EXPECT_NE(touch, nullptr);
        if (touch)
            workspace->updateCustomBindings();
        return touch;
    }

    static OscControlSurfaceProtocol* protocolOf(ControlSurface* touch)
    {
        return qobject_cast<OscControlSurfaceProtocol*>(
            touch->relationshipDestinations("protocols").value(0));
    }

    ManagedObjectPtr surface;
};

} // namespace

TEST_F(TouchOscControlSurfaceDeviceTest, EveryControlHasItsAddressUnderMixer)
{
    EXPECT_EQ(TouchOscControlSurfaceDevice::address(Fader, 3), QStringLiteral("/Mixer/Strip/3/Fader"));
    EXPECT_EQ(TouchOscControlSurfaceDevice::address(Fader, 12), QStringLiteral("/Mixer/Strip/12/Fader"));
    EXPECT_EQ(
        TouchOscControlSurfaceDevice::address(PotButton, 0), QStringLiteral("/Mixer/Strip/0/Pot/Button"));
    EXPECT_EQ(TouchOscControlSurfaceDevice::address(MasterFader), QStringLiteral("/Mixer/Master/Fader"));
    EXPECT_EQ(TouchOscControlSurfaceDevice::address(JogWheel), QStringLiteral("/Mixer/WindowEncoder"));
    EXPECT_TRUE(TouchOscControlSurfaceDevice::address(Flip).isEmpty());
    EXPECT_TRUE(TouchOscControlSurfaceDevice::address(MeterLevel, 0).isEmpty());
}

TEST_F(TouchOscControlSurfaceDeviceTest, ANewSurfaceHasItsProtocolAndRunsOnceItHasACollection)
{
    TouchOscControlSurface* touch = makeSurface();
    ASSERT_NE(touch, nullptr);
    ASSERT_EQ(touch->relationshipDestinations("protocols").size(), 1);
    OscControlSurfaceProtocol* protocol = protocolOf(touch);
    ASSERT_NE(protocol, nullptr);
    EXPECT_TRUE(protocol->isConnected());
    ASSERT_NE(touch->device(), nullptr);
    EXPECT_NE(touch->defaultBindings(), nullptr);
    EXPECT_NE(touch->controller(), nullptr);
    EXPECT_NE(qobject_cast<OscControlSurfaceCustomBindingGenerator*>(touch->generator()), nullptr);
    auto* device = qobject_cast<TouchOscControlSurfaceDevice*>(touch->device());
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->editState()->stripCount, 8);
    EXPECT_FALSE(device->startsWithMeteringDisabled());
    // No socket before the user gives an input port.
    EXPECT_EQ(protocol->server()->socket(), nullptr);

    auto* fader = qobject_cast<OscControlSurfaceAssignment*>(device->stripAssignment(Fader, 3));
    ASSERT_NE(fader, nullptr);
    EXPECT_EQ(fader->key(), QVariant(QStringLiteral("/Mixer/Strip/3/Fader")));
    EXPECT_FALSE(fader->sendsWhileReceiving());
    EXPECT_TRUE(device->stripAssignment(Solo, 3)->sendsWhileReceiving());
    EXPECT_NE(qobject_cast<ControlSurfaceButtonAssignment*>(device->assignment(ChannelLeft)), nullptr);
    EXPECT_EQ(qobject_cast<ControlSurfaceButtonAssignment*>(device->stripAssignment(Solo, 0)), nullptr);
    EXPECT_NE(qobject_cast<NullControlSurfaceAssignment*>(device->assignment(Flip)), nullptr);
}

TEST_F(TouchOscControlSurfaceDeviceTest, ThePanelsThreeFieldsWriteTheAddressAndPorts)
{
    TouchOscControlSurface* touch = makeSurface();
    ASSERT_NE(touch, nullptr);
    OscControlSurfaceProtocol* protocol = protocolOf(touch);
    std::unique_ptr<QWidget> panel(touch->createDeviceSettingsWidget());
    ASSERT_NE(panel, nullptr);
    QStringList labels;
    for (QLabel* label : panel->findChildren<QLabel*>())
        labels << label->text();
    EXPECT_EQ(labels, (QStringList { "IP Address", "Input Port", "Output Port" }));
    auto* address = panel->findChild<QLineEdit*>(QStringLiteral("address"));
    auto* input = panel->findChild<QLineEdit*>(QStringLiteral("inputPort"));
    auto* output = panel->findChild<QLineEdit*>(QStringLiteral("outputPort"));
    ASSERT_TRUE(address && input && output);
    panel->show();
    auto type = [](QLineEdit* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    };
    const quint16 port = freePort();
    type(input, QString::number(port));
    EXPECT_EQ(protocol->intPropertyValue("inputPort"), port);
    ASSERT_NE(protocol->server()->socket(), nullptr);
    EXPECT_EQ(protocol->server()->socket()->localPort(), port);
    // Text that is no port is refused with its reason, not stored as 0.
    protocol->setPropertyValue("outputPort", 7000);
    for (const char* text : { "abc", "80.5", "1e400" }) {
        SCOPED_TRACE(text);
        type(output, QString::fromLatin1(text));
        EXPECT_EQ(protocol->intPropertyValue("outputPort"), 7000);
        EXPECT_TRUE(output->toolTip().contains(QStringLiteral("\"%1\" is no port").arg(text))) << output->toolTip().toStdString();
    }
    // Full-width digits from an input method are a port; the reason goes.
    output->setFocus();
    output->selectAll();
    QInputMethodEvent wide;
    wide.setCommitString(QStringLiteral("\uff18\uff10\uff10\uff10"));
    QCoreApplication::sendEvent(output, &wide);
    QTest::keyClick(output, Qt::Key_Return);
    EXPECT_EQ(protocol->intPropertyValue("outputPort"), 8000);
    EXPECT_TRUE(output->toolTip().isEmpty());
    type(output, QStringLiteral("9001"));
    EXPECT_EQ(protocol->client()->port(), 9001);
    // Numbers that are no port are refused, in either field: the kept port shows again.
    for (QLineEdit* field : { input, output }) {
        const int kept = protocol->intPropertyValue(field->objectName().toLatin1());
        for (const char* text : { "99999", "65536", "-1", "2147483648" }) {
            SCOPED_TRACE(text);
            type(field, QString::fromLatin1(text));
            EXPECT_EQ(protocol->intPropertyValue(field->objectName().toLatin1()), kept);
            EXPECT_EQ(field->text(), QString::number(kept));
            EXPECT_TRUE(field->toolTip().contains(QString::fromLatin1(text))) << field->toolTip().toStdString();
        }
    }
    EXPECT_EQ(protocol->client()->port(), 9001);
    type(output, QStringLiteral("65535"));
    EXPECT_EQ(protocol->client()->port(), 65535);
    type(address, QStringLiteral("no address"));
    EXPECT_TRUE(protocol->client()->address().isNull());
    type(address, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(protocol->client()->address(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(protocol->server()->acceptedAddress(), QHostAddress(QHostAddress::LocalHost));
    // Text that is no IP address is refused: the kept address stays and shows again.
    for (const char* text : { "999.1.1.1", "1.2.3.4.5", "256.0.0.1", "no address" }) {
        SCOPED_TRACE(text);
        type(address, QString::fromLatin1(text));
        EXPECT_EQ(protocol->stringPropertyValue("address"), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(address->text(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(protocol->client()->address(), QHostAddress(QHostAddress::LocalHost));
    }
    type(address, QStringLiteral("::1"));
    EXPECT_EQ(protocol->client()->address(), QHostAddress(QHostAddress::LocalHostIPv6));
}

TEST_F(TouchOscControlSurfaceDeviceTest, ButtonsCountPressesAndTextsWithoutAValueSendAnEmptyText)
{
    TouchOscControlSurface* touch = makeSurface();
    ASSERT_NE(touch, nullptr);
    ControlSurfaceDevice* device = touch->device();
    FakeDelegate channel;
    FakeDelegate solo;
    ControlSurfaceBinding channelBinding(device->assignment(ChannelLeft), &channel);
    ControlSurfaceBinding soloBinding(device->stripAssignment(Solo, 0), &solo);
    for (ControlSurfaceBinding* binding : { &channelBinding, &soloBinding }) {
        binding->install();
        binding->setEnabled(true);
    }
    OscServer* server = protocolOf(touch)->server();
    for (const char* path : { "/Mixer/ChannelLeft", "/Mixer/Strip/0/Solo" }) {
        emit server->receive(QLatin1String(path), 1.0f);
        emit server->receive(QLatin1String(path), 0.0f);
    }
    EXPECT_EQ(channel.values, QVariantList { true });
    EXPECT_EQ(solo.values, (QVariantList { 1.0f, 0.0f }));
    soloBinding.uninstall();
    channelBinding.uninstall();

    // An empty name, and the float 1 or 0 for a light.
    OscControlSurfaceProtocol* protocol = protocolOf(touch);
    QUdpSocket tablet;
    ASSERT_TRUE(tablet.bind(QHostAddress(QHostAddress::LocalHost), 0));
    protocol->client()->setAddress(QHostAddress::LocalHost);
    protocol->client()->setPort(tablet.localPort());
    device->stripAssignment(UpperText, 1)->setValue(QVariant());
    device->stripAssignment(Mute, 1)->setValue(true);
    QList<QByteArray> received;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            while (tablet.hasPendingDatagrams()) {
                QByteArray datagram(int(tablet.pendingDatagramSize()), '\0');
                tablet.readDatagram(datagram.data(), datagram.size());
                received << datagram;
            }
            return received.contains(
                       encodeOscMessage(QStringLiteral("/Mixer/Strip/1/Name"), QString(QLatin1String(""))))
                && received.contains(encodeOscMessage(QStringLiteral("/Mixer/Strip/1/Mute"), 1.0f));
        },
        3000))
        << received.size() << " datagrams, " << protocol->client()->pendingCount() << " waiting";
}

TEST_F(TouchOscControlSurfaceDeviceTest, TheTabletAtTheConfiguredAddressMovesAFaderAndAStrangerDoesNot)
{
    MixerGroup* music = group(QStringLiteral("Music"));
    TouchOscControlSurface* touch = makeSurface();
    ASSERT_NE(touch, nullptr);
    OscControlSurfaceProtocol* protocol = protocolOf(touch);
    const quint16 port = freePort();
    edit([&] {
        protocol->setPropertyValue("address", QStringLiteral("127.0.0.1"));
        protocol->setPropertyValue("inputPort", int(port));
    });
    view = std::make_unique<QWidget>();
    viewDelegate = new ControlSurfaceViewDelegate(&selection, view.get());
    context = std::make_unique<EditorContext>(mixer, nullptr);
    viewDelegate->setEditorContext(context.get());
    viewDelegate->setAsCurrent();
    QCoreApplication::processEvents();
    QList<QObject*> strips = touch->defaultBindings()->objectsList(QStringLiteral("stripsList"))->objects();
    ASSERT_FALSE(strips.isEmpty());
    ASSERT_EQ(strips.first(), music);

    QUdpSocket stranger;
    ASSERT_TRUE(stranger.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    QUdpSocket tablet;
    ASSERT_TRUE(tablet.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const float before = music->floatPropertyValue("volume");
    stranger.writeDatagram(
        encodeOscMessage(QStringLiteral("/Mixer/Strip/0/Fader"), 0.2f), QHostAddress::LocalHost, port);
    tablet.writeDatagram(
        encodeOscMessage(QStringLiteral("/Mixer/Strip/0/Fader"), 0.9f), QHostAddress::LocalHost, port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return music->floatPropertyValue("volume") != before; }, 2000));
    const float moved = music->floatPropertyValue("volume");
    // The stranger's datagram arrived first and was dropped: the volume is the tablet's.
    DirectPropertyLink link(music, "volume");
    PropertyBindingDelegate probe(&link);
    QSignalSpy position(&probe, &ControlSurfaceBindingDelegate::controlValueChanged);
    probe.bind();
    EXPECT_NEAR(position.last().first().toFloat(), 0.9f, 0.01f);
    stranger.writeDatagram(
        encodeOscMessage(QStringLiteral("/Mixer/Strip/0/Fader"), 0.1f), QHostAddress::LocalHost, port);
    QTRY_VERIFY_WITH_TIMEOUT(!protocol->server()->socket()->hasPendingDatagrams(), 2000);
    QCoreApplication::processEvents();
    EXPECT_FLOAT_EQ(music->floatPropertyValue("volume"), moved);
}

TEST_F(TouchOscControlSurfaceDeviceTest, AFaderMessageWhoseArgumentIsNoFiniteNumberLeavesTheBusLevel)
{
    MixerGroup* music = group(QStringLiteral("Music"));
    TouchOscControlSurface* touch = makeSurface();
    ASSERT_NE(touch, nullptr);
    OscControlSurfaceProtocol* protocol = protocolOf(touch);
    const quint16 port = freePort();
    edit([&] {
        protocol->setPropertyValue("address", QStringLiteral("127.0.0.1"));
        protocol->setPropertyValue("inputPort", int(port));
    });
    view = std::make_unique<QWidget>();
    viewDelegate = new ControlSurfaceViewDelegate(&selection, view.get());
    context = std::make_unique<EditorContext>(mixer, nullptr);
    viewDelegate->setEditorContext(context.get());
    viewDelegate->setAsCurrent();
    QCoreApplication::processEvents();
    QUdpSocket tablet;
    ASSERT_TRUE(tablet.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const QString fader = QStringLiteral("/Mixer/Strip/0/Fader");
    const float before = music->floatPropertyValue("volume");
    tablet.writeDatagram(encodeOscMessage(fader, 0.9f), QHostAddress::LocalHost, port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return music->floatPropertyValue("volume") != before; }, 2000));
    const float moved = music->floatPropertyValue("volume");
    const struct {
        const char* name;
        QVariant value;
    } cases[] = {
        { "a text", QVariant(QStringLiteral("loud")) },
        { "not a number", QVariant(std::numeric_limits<float>::quiet_NaN()) },
        { "an infinity", QVariant(std::numeric_limits<float>::infinity()) },
        { "minus infinity", QVariant(-std::numeric_limits<float>::infinity()) },
        { "no argument", QVariant() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tablet.writeDatagram(encodeOscMessage(fader, c.value), QHostAddress::LocalHost, port);
        QTRY_VERIFY_WITH_TIMEOUT(!protocol->server()->socket()->hasPendingDatagrams(), 2000);
        QCoreApplication::processEvents();
        EXPECT_FLOAT_EQ(music->floatPropertyValue("volume"), moved);
    }
    // A number after them still moves it.
    tablet.writeDatagram(encodeOscMessage(fader, 0.5f), QHostAddress::LocalHost, port);
    EXPECT_TRUE(QTest::qWaitFor([&] { return music->floatPropertyValue("volume") != moved; }, 2000));
}

TEST_F(TouchOscControlSurfaceDeviceTest, AnAddressFromTheTabletIsLearnedOnceAndAnotherReplacesIt)
{
    TouchOscControlSurface* touch = makeSurface();
    ASSERT_NE(touch, nullptr);
    OscControlSurfaceProtocol* protocol = protocolOf(touch);
    const quint16 port = freePort();
    edit([&] {
        protocol->setPropertyValue("address", QStringLiteral("127.0.0.1"));
        protocol->setPropertyValue("inputPort", int(port));
    });
    ControlSurfaceBindableSelection* selected = ControlSurfaceBindingViewManager::instance()->selection();
    TestBindableControl control;
    ControlSurfaceBindable bindable(&control);
    QUdpSocket tablet;
    ASSERT_TRUE(tablet.bind(QHostAddress(QHostAddress::LocalHost), 0));
    QUdpSocket stranger;
    ASSERT_TRUE(stranger.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    const auto send = [&](QUdpSocket& from, const char* path, const QVariant& value) {
        from.writeDatagram(encodeOscMessage(QString::fromLatin1(path), value), QHostAddress::LocalHost, port);
    };
    const auto learnedPaths = [&] {
        QStringList paths;
        for (ControlSurfaceCustomBinding* custom : bindable.customBindings()) {
            auto* osc = qobject_cast<OscControlSurfaceAssignment*>(custom->binding()->assignment());
            paths.append(osc ? osc->path() : QStringLiteral("(not OSC)"));
        }
        return paths;
    };
    // Waits until every datagram sent so far was read and handled.
    const auto drained = [&] {
        return QTest::qWaitFor([&] { return !protocol->server()->socket()->hasPendingDatagrams(); }, 2000);
    };

    // Nothing selected: a message learns nothing.
    send(tablet, "/fader/1", 0.5f);
    ASSERT_TRUE(drained());
    QCoreApplication::processEvents();
    EXPECT_TRUE(touch->customBindingsObject()->customBindingSet().isEmpty());

    selected->setBindable(&bindable);
    QSignalSpy changed(&bindable, &ControlSurfaceBindable::bindingsChanged);
    // A stranger's message arrives first and is dropped; any value learns, even none.
    send(stranger, "/stranger", 1.0f);
    send(tablet, "/fader/1", QVariant());
    ASSERT_TRUE(changed.wait(2000));
    EXPECT_EQ(learnedPaths(), QStringList{QStringLiteral("/fader/1")});
    ControlSurfaceCustomBinding* first = bindable.customBindings().value(0);
    ASSERT_NE(first, nullptr);
    ControlSurfaceAssignment* assignment = first->binding()->assignment();
    EXPECT_EQ(assignment->protocol(), protocol);
    EXPECT_FALSE(assignment->isRelative());
    EXPECT_EQ(qobject_cast<ControlSurfaceButtonAssignment*>(assignment), nullptr);
    EXPECT_EQ(bindable.bindingDescriptions(), QStringList{touch->surfaceName() + QStringLiteral(": [/fader/1]")});
    EXPECT_TRUE(first->binding()->isInstalled());

    // The same address again changes nothing; another one replaces it.
    send(tablet, "/fader/1", 0.25f);
    ASSERT_TRUE(drained());
    QCoreApplication::processEvents();
    EXPECT_EQ(bindable.customBindings(), QList<ControlSurfaceCustomBinding*>{first});
    EXPECT_EQ(control.delegatesMade, 1);
    send(tablet, "/knob/2", QStringLiteral("text"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return learnedPaths() == QStringList{QStringLiteral("/knob/2")}; }, 2000))
        << learnedPaths().join(' ').toStdString();
    EXPECT_EQ(touch->customBindingsObject()->customBindingSet().size(), 1);
    EXPECT_EQ(control.delegatesMade, 2);

    // Learned, the address drives the control; learning has ended with the selection.
    selected->setBindable(nullptr);
    auto* delegate = qobject_cast<FakeDelegate*>(bindable.customBindings().value(0)->binding()->delegate());
    ASSERT_NE(delegate, nullptr);
    send(tablet, "/knob/2", 0.75f);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate->values.isEmpty(); }, 2000));
    EXPECT_EQ(delegate->values.last(), QVariant(0.75f));
    EXPECT_EQ(learnedPaths(), QStringList{QStringLiteral("/knob/2")});

    bindable.clearMapping();
    EXPECT_FALSE(bindable.hasCustomBindings());
}

// The tablet's Select and Current buttons pick buses in the mixer window and its edits are undone
// from the keyboard: the desk's outline, the routing browser's highlight and current row, and the
// deck show the same current bus throughout.
TEST_F(TouchOscControlSurfaceDeviceTest, TheTabletsSelectionAndUndosLeaveOneCurrentBusInTheMixerWindow)
{
    MixerGroup* music = group(QStringLiteral("Music"));
    MixerGroup* sfx = group(QStringLiteral("Sfx"));
    MixerGroup* voice = group(QStringLiteral("Voice"));
    TouchOscControlSurface* touch = makeSurface();
    ASSERT_NE(touch, nullptr);
    OscControlSurfaceProtocol* protocol = protocolOf(touch);
    const quint16 port = freePort();
    edit([&] {
        protocol->setPropertyValue("address", QStringLiteral("127.0.0.1"));
        protocol->setPropertyValue("inputPort", int(port));
    });
    send(controller, WorkspaceWindowEventRequest::ShowWindow, WorkspaceWindow::Mixer);
    ASSERT_EQ(controller->windows(WorkspaceWindow::Mixer).size(), 1);
    WorkspaceWindow* window = controller->windows(WorkspaceWindow::Mixer).first();
    window->resize(1500, 860);
    ASSERT_TRUE(activate(window));
    settle();
    auto* view = qobject_cast<MixerView*>(qobject_cast<QMainWindow*>(window)->centralWidget());
    ASSERT_NE(view, nullptr);
    auto* desk = view->tabs()->currentWidget()->findChild<MixingDeskViewController*>();
    ASSERT_NE(desk, nullptr);
    auto* routing = view->routingPage()->findChild<QTreeView*>();
    ASSERT_NE(routing, nullptr);
    LinkGroupObjectsList* stripsList = touch->defaultBindings()->objectsList(QStringLiteral("stripsList"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stripsList->objects().size() >= 3; }, 2000));
    const QList<QObject*> strips = stripsList->objects();
    const int steps = dataSet->undoStack()->count();

    QUdpSocket tablet;
    ASSERT_TRUE(tablet.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const auto message = [&](const QString& path, float value) {
        tablet.writeDatagram(encodeOscMessage(path, value), QHostAddress::LocalHost, port);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !protocol->server()->socket()->hasPendingDatagrams(); }, 2000));
        settle();
    };
    // One press of a strip's button (a layout whose buttons send on press only).
    const auto press = [&](const char* control, MixerGroup* bus) {
        message(QStringLiteral("/Mixer/Strip/%1/%2").arg(strips.indexOf(bus)).arg(QLatin1String(control)), 1.0f);
    };
    const auto fader = [&](MixerGroup* bus, float position) {
        message(QStringLiteral("/Mixer/Strip/%1/Fader").arg(strips.indexOf(bus)), position);
        // The next move is a step of its own.
        ActionCounter::instance()->advance();
    };
    const auto sorted = [](QStringList names) {
        names.sort();
        return names.join(QLatin1Char(','));
    };
    const auto outlined = [&] {
        QStringList names;
        for (MixerStripGraphicsWidget* shown : desk->allStripWidgets()) {
            if (shown->selectionOutline()->isVisible())
                names << shown->object()->name();
        }
        return sorted(names);
    };
    const auto highlighted = [&] {
        QStringList names;
        for (const QModelIndex& row : routing->selectionModel()->selectedRows())
            names << row.data().toString();
        return sorted(names);
    };
    const auto inDeck = [&] {
        DeckWidget* deck = view->deckStack()->shownDeck();
        auto* bus = qobject_cast<MixerGroup*>(deck ? deck->currentObject() : nullptr);
        return bus ? bus->name() : QString();
    };
    const auto expectShown = [&](MixerGroup* current, const QStringList& selected, const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(view->editorSelectionModel()->current(), current);
        EXPECT_EQ(outlined(), sorted(selected));
        EXPECT_EQ(highlighted(), sorted(selected));
        EXPECT_EQ(routing->currentIndex().data().toString(), current->name());
        EXPECT_EQ(inDeck(), current->name());
    };

    press("Select", music);
    expectShown(music, { "Music" }, "Music selected");
    fader(music, 0.2f);
    message(QStringLiteral("/Mixer/ModifierShift"), 1.0f);
    press("Select", sfx);
    message(QStringLiteral("/Mixer/ModifierShift"), 0.0f);
    expectShown(sfx, { "Music", "Sfx" }, "Sfx added");
    press("Current", music);
    expectShown(music, { "Music", "Sfx" }, "Music made current of the two");
    fader(sfx, 0.3f);
    press("Current", voice);
    expectShown(voice, { "Voice" }, "Voice, not selected, made current");
    fader(voice, 0.4f);
    ASSERT_EQ(dataSet->undoStack()->count(), steps + 3);
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
        settle();
    }
    EXPECT_EQ(dataSet->undoStack()->index(), steps);
    expectShown(voice, { "Voice" }, "after three undos");
    press("Select", sfx);
    expectShown(sfx, { "Sfx" }, "Sfx selected");
}
