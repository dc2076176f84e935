// The small deck panels: the dial grid, seek, send and random-modulation panels, and the
// three-EQ and transceiver effect panels, driven through an offscreen view.
#include "PannerTestSupport.h"

#include "Controls/ButtonGroup.h"
#include "Controls/ButtonGroupGraphicsWidget.h"
#include "Controls/DialGraphicsWidget.h"
#include "Controls/SimpleButtonGraphicsWidget.h"
#include "Deck/DeckControls.h"
#include "Deck/DeckGridLayout.h"
#include "Deck/DialControl.h"
#include "Framework/SelectionTint.h"
#include "Model/MixerSend.h"
#include "Model/PluginSound.h"
#include "Model/RandomizerModulator.h"
#include "Model/SidechainModulator.h"
#include "Model/SoundScatterer.h"
#include "Model/ThreeEQEffect.h"
#include "Panels/DialGridDeckPanel.h"
#include "Panels/RandomModulationDeckWidget.h"
#include "Panels/SeekDeckPanel.h"
#include "Panels/SendEffectPanel.h"
#include "Panels/ThreeEQEffectPanel.h"
#include "Panels/TransceiverPanel.h"

#include <QSignalSpy>

namespace {

// Panels are built on real model objects, shown in a scene and checked in both directions: mouse
// input has to reach the model, and model changes have to reach the widgets. show() comes before
// any input, because it gives the panel its context, size and layout. sceneCentre() then supplies
// the points to press or drag, and showsColour() searches the rendered picture where a widget's
// state shows only in its painting. Undo and redo are used to confirm that a panel follows the
// model and not just the click.
class DeckPanelsTest : public PannerTest
{
protected:
    // Shows the panel at its preferred size in the view.
    void show(QGraphicsWidget* panel)
    {
        scene->addItem(panel);
        // Only some panels take a context, so the cast tests for it. The context is handed over
        // before the size hint is read and the layout runs.
        if (auto* client = dynamic_cast<ControlContext*>(panel))
            client->setContext(editorContext);
        panel->setGeometry(QRectF(QPointF(0, 0), panel->effectiveSizeHint(Qt::PreferredSize)));
        // Graphics layouts do their work in posted events; without this, child positions read
        // right after show() could be out of date.
        QCoreApplication::processEvents();
    }

    static QPointF sceneCentre(QGraphicsWidget* item) { return item->mapToScene(item->rect().center()); }

    // Whether the view shows the colour (closely) somewhere over the item.
    bool showsColour(QGraphicsWidget* item, const QColor& colour)
    {
        const QImage shot = grab();
        // Scene coordinates serve directly as pixel coordinates of the picture. The intersection
        // keeps pixel() inside the image, and an item wholly outside gives an empty area and so
        // false.
        const QRect area = item->mapRectToScene(item->rect()).toAlignedRect().intersected(shot.rect());
        // QRect's bottom() and right() are the last row and column inside the rectangle, hence the
        // <= in both loops.
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor seen(shot.pixel(x, y));
                // The three channel differences are added up: 4 + 4 + 3 = 11 still matches, 4 + 4
                // + 4 = 12 doesn't. One matching pixel is enough, which suits thin, smoothed arcs.
                if (std::abs(seen.red() - colour.red()) + std::abs(seen.green() - colour.green())
                        + std::abs(seen.blue() - colour.blue())
                    < 12)
                    return true;
            }
        }
        return false;
    }
};

TEST_F(DeckPanelsTest, TheDialGridHidesWhenEmptyCentresOneDialAndKeepsTheOrder)
{
    auto* eq = addEffect<ThreeEQEffect>("ThreeEQEffect");
    ASSERT_NE(eq, nullptr);
    auto* panel = new DialGridDeckPanel(QStringLiteral("Parameters"));
    show(panel);
    // show() doesn't force visibility: a panel without dials stays hidden although it is in the
    // scene.
    EXPECT_FALSE(panel->isVisible());

    const QColor colour = styleColor(QStringLiteral("MixerDialBezel.DefaultParameterColor"));
    panel->addDial(panel->addDialControl(eq, "lowGain", colour, 0));
    EXPECT_TRUE(panel->isVisible());
    // A height of 160 puts the middle at 80, the value the dial's centre is compared with below.
    panel->setGeometry(QRectF(0, 0, 120, 160));
    QCoreApplication::processEvents();
    DialControl* only = panel->dials().first();
    // Between two spacers in one column, in the middle of the panel's height.
    EXPECT_EQ(panel->grid()->count(), 3);
    EXPECT_EQ(panel->grid()->itemAt(1, 0), only);
    EXPECT_NE(dynamic_cast<SpacerGraphicsWidget*>(panel->grid()->itemAt(0, 0)), nullptr);
    EXPECT_NE(dynamic_cast<SpacerGraphicsWidget*>(panel->grid()->itemAt(2, 0)), nullptr);
    EXPECT_NEAR(only->geometry().center().y(), 80, 1.0);

    for (const char* name : { "midGain", "highGain", "lowCrossover" })
        panel->addDial(panel->addDialControl(eq, name, colour, 0));
    QList<QByteArray> order;
    // The cast is unchecked, so arrangedItems() has to return dials only, without the spacers that
    // surrounded the single dial.
    for (QGraphicsLayoutItem* item : panel->grid()->arrangedItems())
        order << static_cast<DialControl*>(item)->propertyAccessor()->propertyName();
    EXPECT_EQ(order, (QList<QByteArray> { "lowGain", "midGain", "highGain", "lowCrossover" }));
    // The preferred size is asked for again because the panel now holds four dials instead of one.
    panel->setGeometry(QRectF(QPointF(0, 0), panel->effectiveSizeHint(Qt::PreferredSize)));
    QCoreApplication::processEvents();
    // Starting below any dial's centre lets the first one pass. Each later centre must lie
    // strictly further right, so no two dials may share a column.
    double previous = -1;
    for (DialControl* dial : panel->dials()) {
        EXPECT_GT(dial->geometry().center().x(), previous);
        previous = dial->geometry().center().x();
    }

    panel->clearDials();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(panel->dials().isEmpty());
    // Clearing has to empty the grid completely, including any spacers.
    EXPECT_EQ(panel->grid()->count(), 0);
}

TEST_F(DeckPanelsTest, SeekShowsForPlainInstrumentsAndEditsTheStartOffset)
{
    SingleSound* sound = newSound();
    ASSERT_NE(sound, nullptr);
    auto* plugin = project->make<PluginSound>("PluginSound");
    auto* scatterer = project->make<SoundScatterer>("SoundScatterer");
    ASSERT_NE(plugin, nullptr);
    ASSERT_NE(scatterer, nullptr);
    // A single sound gets the panel, while a plugin sound and a scatterer don't. Null is a
    // permitted argument and means no panel.
    EXPECT_TRUE(SeekDeckPanel::showsFor(sound));
    EXPECT_FALSE(SeekDeckPanel::showsFor(plugin));
    EXPECT_FALSE(SeekDeckPanel::showsFor(scatterer));
    EXPECT_FALSE(SeekDeckPanel::showsFor(nullptr));

    auto* panel = new SeekDeckPanel(sound);
    show(panel);
    EXPECT_EQ(panel->title(), QStringLiteral("Seek"));
    ASSERT_NE(panel->startOffsetDial(), nullptr);
    EXPECT_EQ(panel->startOffsetDial()->dialGraphicsWidget()->value(), 0.0f);
    // The count is taken after the panel is shown, so that only the drag can add to it.
    const int steps = undoStack()->count();
    drag(sceneCentre(panel->startOffsetDial()->dialGraphicsWidget()), 40);
    EXPECT_GT(sound->startOffset(), 0.0f);
    // The value's arc in the time colour.
    EXPECT_TRUE(showsColour(panel->startOffsetDial()->dialGraphicsWidget(),
        styleColor(QStringLiteral("MixerDialBezel.TimeParameterColor"))));
    // The whole drag must be one undo step, however many mouse moves it sent, so a single undo()
    // returns the offset to exactly 0.
    EXPECT_EQ(undoStack()->count(), steps + 1);
    undoStack()->undo();
    EXPECT_EQ(sound->startOffset(), 0.0f);
}

TEST_F(DeckPanelsTest, ASendReadsMinus80OnALargeDialInTheReturnColour)
{
    auto* send = addEffect<MixerSend>("MixerSend");
    ASSERT_NE(send, nullptr);
    auto* panel = new SendEffectPanel(send);
    show(panel);
    EXPECT_EQ(panel->title(), send->uiName());
    EXPECT_EQ(panel->targetObject(), send);
    ASSERT_NE(panel->levelDial(), nullptr);
    // The first check reads the value through the property accessor and the second reads the dial
    // widget, so a dial that was never given its starting value fails here.
    EXPECT_EQ(panel->levelDial()->propertyAccessor()->value().toFloat(), -80.0f);
    EXPECT_EQ(panel->levelDial()->dialGraphicsWidget()->value(), -80.0f);
    // Raised, the value's arc shows in the return colour.
    edit([&] { send->setLevel(0); });
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->levelDial()->dialGraphicsWidget()->value(), 0.0f);
    EXPECT_TRUE(showsColour(panel->levelDial()->dialGraphicsWidget(), styleColor(QStringLiteral("MixerReturnColor"))));
    // The colour that marks the seek dial must be absent, so a dial painted in the wrong parameter
    // colour can't pass.
    EXPECT_FALSE(showsColour(panel->levelDial()->dialGraphicsWidget(),
        styleColor(QStringLiteral("MixerDialBezel.TimeParameterColor"))));
}

TEST_F(DeckPanelsTest, TheRandomPanelHasOneAmountDialPerModulatorInOrder)
{
    QList<ManagedObject*> modulators;
    for (int i = 0; i < 3; ++i) {
        auto* modulator = project->make<RandomizerModulator>("RandomizerModulator");
        ASSERT_NE(modulator, nullptr);
        // Amounts of 10, 20 and 30 make the modulators distinguishable, so swapped dials show up
        // in the values.
        edit([&] { modulator->setAmount(float(10 * (i + 1))); });
        modulators << modulator;
    }
    // Other objects in the list are left out.
    QList<ManagedObject*> offered = modulators;
    // The foreign modulator goes between the first and second randomizer. If it weren't filtered
    // out, the later dials would move along by one.
    offered.insert(1, project->make<SidechainModulator>("SidechainModulator"));
    auto* panel = new RandomModulationDeckWidget(offered);
    show(panel);
    EXPECT_EQ(panel->title(), QStringLiteral("Random"));
    // With three modulators on the panel, modulator() is null; modulators() gives the full list in
    // the order offered.
    EXPECT_EQ(panel->modulator(), nullptr);
    EXPECT_EQ(panel->modulators(), modulators);
    const QList<QGraphicsLayoutItem*> arranged = panel->grid()->arrangedItems();
    ASSERT_EQ(arranged.size(), 3);
    for (int i = 0; i < 3; ++i) {
        auto* dial = static_cast<DeckDialControl*>(arranged[i]);
        EXPECT_EQ(dial->propertyAccessor()->object(), modulators[i]);
        EXPECT_EQ(dial->propertyAccessor()->propertyName(), QByteArray("amount"));
        EXPECT_EQ(dial->dialGraphicsWidget()->value(), float(10 * (i + 1)));
    }
    // Turning the second dial changes only the second modulator.
    drag(sceneCentre(panel->dials()[1]->dialGraphicsWidget()), 20);
    auto amount = [&](int i) { return static_cast<RandomizerModulator*>(modulators[i])->amount(); };
    // The amount reached depends on the dial's scaling, so only a change is required. The
    // neighbours must keep exactly 10 and 30, which fails if a dial is bound to the wrong
    // modulator.
    EXPECT_NE(amount(1), 20.0f);
    EXPECT_EQ(amount(0), 10.0f);
    EXPECT_EQ(amount(2), 30.0f);
}

TEST_F(DeckPanelsTest, ANewThreeEQShowsItsDefaultsAndTheSlopeButtons)
{
    auto* eq = addEffect<ThreeEQEffect>("ThreeEQEffect");
    ASSERT_NE(eq, nullptr);
    auto* panel = new ThreeEQEffectPanel(eq);
    show(panel);
    struct Case {
        const char* property;
        float value;
    };
    for (const Case& test : { Case { "lowGain", 0 }, Case { "midGain", 0 }, Case { "highGain", 0 },
             Case { "lowCrossover", 400 }, Case { "highCrossover", 4000 } }) {
        DeckDialControl* dial = panel->dial(test.property);
        ASSERT_NE(dial, nullptr) << test.property;
        EXPECT_EQ(dial->dialGraphicsWidget()->value(), test.value) << test.property;
    }
    ButtonGroup* slopes = panel->slopeButtons()->buttonGroup()->group();
    // The button ids follow the slope values: 0 is 12 dB, 2 is 48 dB, and a new effect starts on
    // the one between them.
    EXPECT_EQ(slopes->checkedId(), 1);
    const QList<SimpleButtonGraphicsWidget*> buttons = slopes->buttons();
    ASSERT_EQ(buttons.size(), 3);
    // Clicking the 48 dB button stores it and shows its on image.
    SimpleButtonGraphicsWidget* steep = nullptr;
    // The button is found by its id and not by its place in the list, so the order of the buttons
    // doesn't matter here.
    for (SimpleButtonGraphicsWidget* button : buttons) {
        if (slopes->id(button) == 2)
            steep = button;
    }
    ASSERT_NE(steep, nullptr);
    press(sceneCentre(steep));
    release(sceneCentre(steep));
    EXPECT_EQ(eq->crossoverSlope(), ThreeEQEffect::Slope48dBPerOctave);
    EXPECT_TRUE(steep->isChecked());
    const QImage on = QPixmap(QStringLiteral(":/3EQ/Slope48ButtonOn.png")).toImage();
    // A missing resource gives a null image, which would compare equal to the null image of a
    // button without a picture, so it is ruled out first.
    ASSERT_FALSE(on.isNull());
    // QImage equality also requires equal formats, so the button's image is converted before the
    // comparison.
    EXPECT_EQ(steep->currentPixmap().toImage().convertToFormat(on.format()), on);
}

TEST_F(DeckPanelsTest, TheTransceiverShowsTheSpeakerModeOnlyWhileTransmitting)
{
    auto* transceiver = addEffect<TransceiverEffect>("TransceiverEffect");
    ASSERT_NE(transceiver, nullptr);
    auto* panel = new TransceiverPanel(transceiver);
    show(panel);
    // A new transceiver isn't transmitting, so the dropdown starts hidden. The later checks would
    // prove little if it were visible from the beginning.
    EXPECT_FALSE(panel->speakerModeDropdown()->isVisible());
    EXPECT_EQ(panel->levelDial()->dialGraphicsWidget()->value(), -9.0f);
    EXPECT_EQ(panel->channelDial()->dialGraphicsWidget()->value(), 0.0f);
    ButtonGroup* modes = panel->modeButtons()->buttonGroup()->group();
    SimpleButtonGraphicsWidget* transmit = nullptr;
    for (SimpleButtonGraphicsWidget* button : modes->buttons()) {
        // Button id 1 stands for transmitMode being true, as the property check after the click
        // confirms.
        if (modes->id(button) == 1)
            transmit = button;
    }
    ASSERT_NE(transmit, nullptr);
    press(sceneCentre(transmit));
    release(sceneCentre(transmit));
    EXPECT_TRUE(transceiver->boolPropertyValue("transmitMode"));
    EXPECT_TRUE(panel->speakerModeDropdown()->isVisible());
    // Undo and redo change the property without a click, so the dropdown has to follow the model's
    // value to pass these checks.
    undoStack()->undo();
    EXPECT_FALSE(transceiver->boolPropertyValue("transmitMode"));
    EXPECT_FALSE(panel->speakerModeDropdown()->isVisible());
    undoStack()->redo();
    EXPECT_TRUE(panel->speakerModeDropdown()->isVisible());
}

} // namespace

namespace {

// Values a project file can hold that lie outside the choices: each panel shows the value the
// descriptor clamps it to and never reaches past its buttons, items or speakers.
TEST_F(DeckPanelsTest, StoredValuesOutsideTheirRangeShowClamped)
{
    auto* eq = addEffect<ThreeEQEffect>("ThreeEQEffect");
    auto* transceiver = addEffect<TransceiverEffect>("TransceiverEffect");
    ASSERT_NE(eq, nullptr);
    ASSERT_NE(transceiver, nullptr);
    // The change signal carries the enumeration: a stored number outside it arrives as its nearest end.
    QSignalSpy slopes(eq, &ThreeEQEffect::crossoverSlopeChanged);
    // These values are stored before either panel exists, so the panels meet them while being
    // built. The -5 further down arrives with the EQ panel already open, which covers the update
    // path.
    edit([&] {
        eq->setPropertyValue("crossoverSlope", 7);
        // Transmit mode must be on, or the dropdown would be hidden and the stored 99 would never
        // have to be shown.
        transceiver->setPropertyValue("transmitMode", true);
        transceiver->setPropertyValue("speakerMode", 99);
    });
    ASSERT_EQ(slopes.size(), 1);
    EXPECT_EQ(slopes.last().at(0).value<ThreeEQEffect::CrossoverSlope>(), ThreeEQEffect::Slope48dBPerOctave);
    auto* eqPanel = new ThreeEQEffectPanel(eq);
    show(eqPanel);
    // The slopes run from 0 to 2, so the stored 7 checks button 2, and -5 checks button 0.
    EXPECT_EQ(eqPanel->slopeButtons()->buttonGroup()->group()->checkedId(), 2);
    edit([&] { eq->setPropertyValue("crossoverSlope", -5); });
    EXPECT_EQ(eqPanel->slopeButtons()->buttonGroup()->group()->checkedId(), 0);
    // The spy has run since before the first edit, so two is the total: one signal for each stored
    // value.
    ASSERT_EQ(slopes.size(), 2);
    EXPECT_EQ(slopes.last().at(0).value<ThreeEQEffect::CrossoverSlope>(), ThreeEQEffect::Slope12dBPerOctave);

    auto* transceiverPanel = new TransceiverPanel(transceiver);
    show(transceiverPanel);
    EXPECT_TRUE(transceiverPanel->speakerModeDropdown()->isVisible());
    // Grabbing the view makes the panel paint itself with 99 stored, so a lookup past the last
    // speaker mode would have its chance to fail here.
    EXPECT_FALSE(grab().isNull());
}

} // namespace

