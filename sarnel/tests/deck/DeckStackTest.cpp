// The deck stack: which deck shows for the selection, the placeholder, the deck tab, and a
// screenshot of a deck with a panel of every control kind bound to a bus and an effect.
#include "DeckTestSupport.h"
#include "DescribedObject.h"
#include "text_contrast.h"

#include "Controls/ButtonGroupGraphicsWidget.h"
#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "Controls/ExpandingSceneGraphicsViews.h"
#include "Controls/FaderBase.h"
#include "Controls/GraphicsLinearLayout.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Deck/DataDropControl.h"
#include "Deck/DeckButtonIcons.h"
#include "Deck/DeckControls.h"
#include "Deck/DeckFaderControl.h"
#include "Deck/DeckGridLayout.h"
#include "Deck/DeckPanel.h"
#include "Deck/DeckPanelsLayout.h"
#include "Deck/DeckStackWidget.h"
#include "Deck/DeckWidget.h"
#include "Deck/DialControl.h"
#include "Deck/EffectsDeckTab.h"
#include "Deck/DeckUnitGraphicsWidget.h"
#include "Deck/EventMacrosDeckUnitGraphicsWidget.h"
#include "ManagedObjectSelectionModel.h"
#include "Model/AutomationTrack.h"
#include "Model/LevelEffects.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/DataPropertyDescriptor.h"
#include "Model/RandomizerModulator.h"

#include <QDir>
#include <QGraphicsLinearLayout>
#include <QPainter>

#include <functional>

namespace {

// The decks' own unit of panels.
using TestUnit = DeckUnitGraphicsWidget;

// A deck that accepts what its test says and builds one unit per object through its builder.
class TestDeck : public DeckWidget
{
public:
    // Without a build function the deck still takes objects but makes no units, which is enough
    // for the tests that only ask which deck is shown.
    TestDeck(const QString& name, std::function<bool(QObject*)> accepts,
        std::function<void(TestUnit*, QObject*)> build = {})
        : DeckWidget(Qt::Horizontal)
        , name(name)
        , accepts(std::move(accepts))
        , build(std::move(build))
    {
    }
    QString title() const override { return currentObject() ? name : QString(); }
    // A null object is refused before the predicate runs, so the predicates need no null check of
    // their own.
    bool canShowObject(QObject* object) const override { return object && accepts(object); }
    // Replaces the deck's content: the old units go first, the object is recorded, and a new unit
    // is built only for a real object when there is a builder.
    void setObject(QObject* object) override
    {
        removeAllUnits();
        // Recorded ahead of the early return, so that clearing the deck leaves a null entry that a
        // test can look for.
        shown.append(object);
        // An empty std::function converts to false. Calling it would throw, so it is tested here
        // together with the object.
        if (!object || !build)
            return;
        auto* unit = new TestUnit(0);
        addChild(unit);
        // The builder receives a unit that is already a child of the deck but not yet in the units
        // layout, so its panels are in place when the layout takes it.
        build(unit, object);
        unitsLayout()->addItem(unit);
    }

    QString name;
    std::function<bool(QObject*)> accepts;
    std::function<void(TestUnit*, QObject*)> build;
    // The objects given to setObject, oldest first, with null for each time the deck was cleared.
    QList<QObject*> shown;
};

// Holds a deck stack driven by a selection model, with a tab that shows the stack's title. Tests
// add their decks first, then set the editor context and change the selection.
class DeckStackTest : public DeckTest
{
protected:
    void SetUp() override
    {
        DeckTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        selection = new ManagedObjectSelectionModel(editorWidget);
        stack = std::make_unique<DeckStackWidget>(selection, Qt::Horizontal);
        tab = new EffectsDeckTab(stack.get());
        stack->setDeckTab(tab);
        stack->setPlaceholderText(QStringLiteral("Select a track or module to view its properties"));
    }
    void TearDown() override
    {
        // The stack was built on the selection model, which has the editor widget as its parent,
        // so it is destroyed before the base fixture takes its own objects down.
        stack.reset();
        DeckTest::TearDown();
    }

    // The order of these calls matters: when several decks accept an object, the one added first
    // is shown.
    TestDeck* addDeck(const QString& name, std::function<bool(QObject*)> accepts)
    {
        auto* deck = new TestDeck(name, std::move(accepts));
        stack->addDeck(deck);
        return deck;
    }
    void select(ManagedObject* object) { selection->setCurrentAndSelection(object); }

    ManagedObjectSelectionModel* selection = nullptr;
    std::unique_ptr<DeckStackWidget> stack;
    EffectsDeckTab* tab = nullptr;
};

bool isBus(QObject* object)
{
    // The cast gives null for other types, and the pointer turns into the answer. Classes derived
    // from MixerBus pass as well.
    return qobject_cast<MixerBus*>(object);
}

TEST_F(DeckStackTest, TheFirstDeckThatAcceptsIsShownElseThePlaceholder)
{
    TestDeck* anyBus = addDeck(QStringLiteral("Bus Deck"), isBus);
    // Accepts the same objects as the first deck but is added later, so it is never the one shown,
    // though it still receives the bus.
    TestDeck* alsoBus = addDeck(QStringLiteral("Other Bus Deck"), isBus);
    TestDeck* sounds = addDeck(QStringLiteral("Sound Deck"), [](QObject* o) { return qobject_cast<Sound*>(o); });
    stack->setEditorContext(editorContext);
    EXPECT_EQ(stack->height(), 211);
    EXPECT_EQ(anyBus->height(), 211);

    select(bus);
    EXPECT_EQ(stack->shownDeck(), anyBus);
    EXPECT_EQ(anyBus->currentObject(), bus);
    EXPECT_EQ(alsoBus->currentObject(), bus) << "every accepting deck is re-targeted";
    EXPECT_EQ(sounds->currentObject(), nullptr);
    EXPECT_EQ(tab->title(), QStringLiteral("Bus Deck"));
    EXPECT_EQ(tab->toolTip(), QStringLiteral("Bus Deck"));

    SingleSound* sound = newSound();
    ASSERT_NE(sound, nullptr);
    select(sound);
    EXPECT_EQ(stack->shownDeck(), sounds);
    EXPECT_EQ(anyBus->currentObject(), nullptr);
    // The current object alone would not tell whether the deck was called. The last recorded entry
    // shows that setObject ran with null.
    EXPECT_EQ(anyBus->shown.last(), nullptr) << "a deck that stops accepting is cleared";

    // Nothing selected and no event: the placeholder, an empty title and the tip "Deck".
    selection->setCurrentAndSelection(static_cast<ManagedObject*>(nullptr));
    EXPECT_EQ(stack->shownDeck(), stack->placeholderDeck());
    EXPECT_TRUE(tab->title().isEmpty());
    EXPECT_EQ(tab->toolTip(), QStringLiteral("Deck"));
}

TEST_F(DeckStackTest, SelectionsStandForTheObjectsTheyBelongTo)
{
    TestDeck* buses = addDeck(QStringLiteral("Bus Deck"), isBus);
    TestDeck* tracks = addDeck(QStringLiteral("Track Deck"), [](QObject* o) { return qobject_cast<MasterTrack*>(o); });
    stack->setEditorContext(editorContext);

    // An automation track of a modulator's property shows the modulated object.
    RandomizerModulator* randomizer = nullptr;
    AutomationTrack* track = nullptr;
    {
        // The macro ends with this block, so the modulator, its attachment and the automation
        // track are complete before the track is selected.
        UndoMacroScope edit(QStringLiteral("Add"));
        randomizer = project->make<RandomizerModulator>("RandomizerModulator");
        randomizer->attachTo(bus, QStringLiteral("volume"));
        track = project->make<AutomationTrack>("AutomationTrack");
        track->addRelationshipDestination("objectBeingAutomated", randomizer);
        event->masterTrack()->addAutomationTrack(track);
    }
    ASSERT_EQ(track->objectBeingAutomated(), randomizer);
    // The stack follows two links from the selected track: the track automates the randomizer, and
    // the randomizer is attached to the bus volume. The bus is therefore the object the decks are
    // asked about.
    select(track);
    EXPECT_EQ(stack->currentObjectForSelection(), bus);
    EXPECT_EQ(stack->shownDeck(), buses);

    // An event's input bus shows the event's master track, unless a snapshot is edited.
    MixerInput* input = event->mixerInput();
    ASSERT_NE(input, nullptr);
    select(input);
    EXPECT_EQ(stack->currentObjectForSelection(), event->masterTrack());
    EXPECT_EQ(stack->shownDeck(), tracks);
    EXPECT_EQ(stack->eventMacrosUnit()->shownEvent(), event);
    Snapshot* snapshot = newSnapshot();
    // The input stays selected and only the edited event changes. The stack must work out its
    // object again on that change, and with a snapshot the same selection yields null.
    editorContext->setEvent(snapshot);
    EXPECT_EQ(stack->currentObjectForSelection(), nullptr);
    EXPECT_EQ(stack->shownDeck(), stack->placeholderDeck()) << "the event's change re-targets";

    // Without a selection the edited event's master track.
    editorContext->setEvent(event);
    selection->setCurrentAndSelection(static_cast<ManagedObject*>(nullptr));
    EXPECT_EQ(stack->shownDeck(), tracks);
}

TEST_F(DeckStackTest, ADeckStackWithAPanelOfEveryControlKind)
{
    MixerBus* master = mixer->masterBus();
    CompressorEffect* compressor = nullptr;
    {
        // The compressor is made and inserted under one undo step that closes with the block. If
        // the ASSERT returns early, leaving the scope still closes the macro.
        UndoMacroScope edit(QStringLiteral("Add Compressor"));
        compressor = project->make<CompressorEffect>("CompressorEffect");
        ASSERT_NE(compressor, nullptr);
        master->effectChain()->insertEffect(0, compressor);
    }
    DescribedObject preset;
    preset.addDescriptor("bytes", new DataPropertyDescriptor(QStringLiteral("Preset")));
    preset.bytes = QByteArray("storm: heavy rain, distant thunder");
    // Runs when the deck is given a bus, here through select(master) further down, and fills one
    // unit with four panels. The compressor and the preset are captured, while the bus arrives as
    // the argument.
    auto build = [&](TestUnit* unit, QObject* object) {
        auto* busObject = qobject_cast<MixerBus*>(object);
        const QColor gain(217, 0, 66);
        const QColor plain(250, 217, 71);
        const QColor time(109, 168, 36);

        auto* busPanel = new DeckPanel(QStringLiteral("Master"));
        // Giving the panel as parent installs the layout on it. Each panel here gets its layout
        // this way before its controls are added.
        auto* busLayout = new QGraphicsLinearLayout(Qt::Horizontal, busPanel);
        busLayout->addItem(busPanel->addDialControl(busObject, "volume", gain, DeckDialControl::Large));
        busLayout->addItem(busPanel->addFaderControl(busObject, "volume"));
        unit->panelsLayout()->addPanel(busPanel);

        auto* effectPanel = new DeckPanel(QStringLiteral("Compressor"));
        auto* effectLayout = new QGraphicsLinearLayout(Qt::Horizontal, effectPanel);
        // With the flag off, the four dials zig-zag: threshold at row 0 column 0, ratio at row 1
        // column 1, attackTime at row 0 column 2 and releaseTime at row 1 column 3.
        auto* grid = new DeckGridLayout(false);
        grid->setSpacing(12);
        grid->insertItem(0, effectPanel->addDialControl(compressor, "threshold", gain, DeckDialControl::Large));
        grid->insertItem(1, effectPanel->addDialControl(compressor, "ratio", plain, DeckDialControl::Small));
        grid->insertItem(2, effectPanel->addDialControl(compressor, "attackTime", time, DeckDialControl::Small));
        grid->insertItem(3, effectPanel->addDialControl(compressor, "releaseTime", time, DeckDialControl::Small));
        effectLayout->addItem(grid);
        auto* column = new QGraphicsLinearLayout(Qt::Vertical);
        column->addItem(effectPanel->addButtonControl(compressor, "linkChannels", createToggleIcon(), true));
        column->addItem(effectPanel->addNumberBoxControl(compressor, "gain", QColor(250, 199, 71), true));
        effectLayout->addItem(column);
        unit->panelsLayout()->addPanel(effectPanel);

        auto* formatPanel = new DeckPanel(QStringLiteral("Format"));
        auto* formatLayout = new QGraphicsLinearLayout(Qt::Vertical, formatPanel);
        DropdownControl* dropdown = formatPanel->addDropdownControl(busObject, "overridingInputFormat", 80);
        dropdown->setItems({QStringLiteral("Mono"), QStringLiteral("Stereo"), QStringLiteral("5.1")});
        formatLayout->addItem(dropdown);
        // Bound to the same property as the dropdown above, so two kinds of control show one
        // value.
        ButtonGroupControl* group = formatPanel->addButtonGroupControl(busObject, "overridingInputFormat");
        group->buttonGroup()->addIconButton(createTextButtonIcon(QStringLiteral("Mono"), 40, 16), 0, 0, 0);
        group->buttonGroup()->addIconButton(createTextButtonIcon(QStringLiteral("Stereo"), 40, 16), 1, 0, 1);
        formatLayout->addItem(group);
        unit->panelsLayout()->addPanel(formatPanel);

        auto* dataPanel = new DeckPanel(QStringLiteral("Data"));
        auto* dataLayout = new QGraphicsLinearLayout(Qt::Vertical, dataPanel);
        dataLayout->addItem(dataPanel->addDataDropControl(&preset, "path", "bytes"));
        unit->panelsLayout()->addPanel(dataPanel);
    };
    auto* deck = new TestDeck(QStringLiteral("Bus"), isBus, build);
    stack->addDeck(deck);
    stack->setEditorContext(editorContext);
    {
        // The values are set before the bus is selected, so the unit is built on them and the
        // screenshot does not show just the defaults.
        UndoMacroScope edit(QStringLiteral("Set"));
        master->setPropertyValue("volume", -12.0f);
        master->setPropertyValue("overridingInputFormat", 1);
        compressor->setPropertyValue("threshold", -18.0f);
    }
    select(master);
    ASSERT_EQ(stack->shownDeck(), deck);
    stack->resize(900, 211);
    stack->show();
    // The sizes and the picture below need a window that is laid out and on screen. The test stops
    // here if the window is not exposed in time.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(stack.get()));
    QCoreApplication::processEvents();

    ASSERT_EQ(deck->unitsLayout()->count(), 1);
    auto* unit = dynamic_cast<TestUnit*>(deck->unitsLayout()->itemAt(0));
    ASSERT_NE(unit, nullptr);
    const QList<DeckPanel*> panels = unit->panelsLayout()->panels();
    ASSERT_EQ(panels.size(), 4);
    for (DeckPanel* panel : panels)
        EXPECT_LE(panel->size().height(), 178.0) << panel->title().toStdString();
    // Every dial is named after its property.
    for (QGraphicsItem* item : deck->view()->scene()->items()) {
        // toGraphicsObject gives null for items that are not graphics objects, and dynamic_cast
        // passes null on, so such items drop out along with the other controls.
        if (auto* dial = dynamic_cast<DeckDialControl*>(static_cast<QGraphicsObject*>(item->toGraphicsObject()))) {
            // Checked apart from the comparison below, which an empty caption and an empty display
            // name would also satisfy.
            EXPECT_FALSE(dial->captionLabel()->text().isEmpty());
            EXPECT_EQ(dial->captionLabel()->text(), dial->propertyAccessor()->displayName());
        }
    }
    // Four panels stand side by side and the first has no line before it, which leaves three.
    EXPECT_EQ(unit->panelsLayout()->separatorLines(unit).size(), 3);
    // Every caption and title is shown inside the deck.
    const QRectF deckArea = deck->view()->mapToScene(deck->view()->viewport()->rect()).boundingRect();
    for (QGraphicsItem* item : deck->view()->scene()->items()) {
        auto* label = dynamic_cast<SimpleLabelGraphicsItem*>(static_cast<QGraphicsObject*>(item->toGraphicsObject()));
        // Hidden and empty labels show nothing, so their place does not matter.
        if (!label || !label->isVisible() || label->text().isEmpty())
            continue;
        const QRectF shown = label->mapRectToScene(label->boundingRect());
        EXPECT_TRUE(deckArea.contains(shown)) << label->text().toStdString() << " at " << shown.y() << "+" << shown.height();
    }

    // A small fader's scale labels stay clear of its caption, and the fader keeps labels to read.
    int faders = 0;
    for (QGraphicsItem* item : deck->view()->scene()->items()) {
        auto* control
            = dynamic_cast<DeckFaderControl*>(static_cast<QGraphicsObject*>(item->toGraphicsObject()));
        if (!control)
            continue;
        ++faders;
        const QRectF caption
            = control->captionLabel()->mapRectToScene(control->captionLabel()->boundingRect());
        const QList<QRectF> labels = control->fader()->scaleLabelRects();
        // Asks for at least two labels, because a fader that dropped all its scale labels would
        // pass the overlap check without showing a scale.
        EXPECT_GE(labels.size(), 2);
        for (const QRectF& label : labels) {
            // The labels are given in the fader's coordinates and the caption in its own, so both
            // are mapped to the scene before they are compared.
            const QRectF shown = control->fader()->mapRectToScene(label);
            EXPECT_FALSE(shown.intersects(caption))
                << "a scale label at " << shown.y() << "+" << shown.height() << " over the caption at "
                << caption.y() << "+" << caption.height();
        }
    }
    EXPECT_EQ(faders, 1);

    const QImage shot = stack->grab().toImage();
    const QString path = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../deck_stack.png"));
    ASSERT_TRUE(shot.save(path)) << path.toStdString();
    // The fader's caption and scale read on the panel: the best contrast of a pixel inside each on
    // the panel's fill beside the caption.
    QGraphicsView* view = deck->view();
    // Takes a scene rectangle through the view to the viewport and from there to the stack, whose
    // top left is the picture's origin. Clipping to the picture keeps the pixel reads below within
    // its bounds.
    const auto shownRect = [&](const QRectF& sceneRect) {
        const QRect inView = view->mapFromScene(sceneRect).boundingRect();
        return QRect(view->viewport()->mapTo(stack.get(), inView.topLeft()), inView.size()) & shot.rect();
    };
    for (QGraphicsItem* item : view->scene()->items()) {
        auto* control
            = dynamic_cast<DeckFaderControl*>(static_cast<QGraphicsObject*>(item->toGraphicsObject()));
        if (!control)
            continue;
        const QRect caption = shownRect(control->captionLabel()->sceneBoundingRect());
        // The corner pixel of the caption stands for the background, which holds as long as no
        // letter reaches into that corner.
        const QRgb fill = shot.pixel(caption.topLeft());
        QList<QRect> texts { caption, shownRect(control->valueLabel()->sceneBoundingRect()) };
        for (const QRectF& label : control->fader()->scaleLabelRects())
            texts << shownRect(control->fader()->mapRectToScene(label));
        for (const QRect& text : qAsConst(texts)) {
            // A ratio of 1 means two equal colours, the lowest there is. A rectangle clipped to
            // nothing leaves it there and fails the check below.
            double best = 1.0;
            // QRect's bottom and right are the last pixels inside the rectangle, so both loops
            // include them.
            for (int y = text.top(); y <= text.bottom(); ++y) {
                for (int x = text.left(); x <= text.right(); ++x)
                    best = std::max(best, ZevoTest::contrast(shot.pixel(x, y), fill));
            }
            // The best pixel counts and not an average, because the smoothed edges of letters lie
            // between the text colour and the fill and would pull the ratio down.
            EXPECT_GE(best, 4.5) << "text at " << text.y() << " reads at " << best << ":1 on "
                                 << QColor(fill).name().toStdString();
        }
    }
    // The picture's height is in device pixels, so this holds when one widget pixel is one image
    // pixel. The text rectangles above rely on the same scale.
    EXPECT_EQ(shot.height(), 211);
}

} // namespace
