// Deck panels and the layouts that hold them: titles under panels, the height cap, separators,
// the control grids and the vertical layout, and the panels' add operations.
#include "DeckTestSupport.h"

#include "AutomatablePropertyAccessor.h"
#include "Controls/MinMaxFaderControl.h"
#include "Controls/NumberBoxGraphicsWidget.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Deck/AutoHideScrollBar.h"
#include "Deck/DataDropControl.h"
#include "Deck/DeckButtonIcons.h"
#include "Deck/DeckControls.h"
#include "Deck/DeckFaderControl.h"
#include "Deck/DeckGridLayout.h"
#include "Deck/DeckPanel.h"
#include "Deck/DeckPanelGroupWidget.h"
#include "Deck/DeckPanelsLayout.h"
#include "Deck/DialControl.h"
#include "Deck/VerticalGraphicsLayout.h"
#include "Panels/ScrollAreaLayout.h"
#include "Model/MixerMaster.h"

#include <QGraphicsLinearLayout>
#include <QPointer>
#include <QSignalSpy>

namespace {

// A fixed-size item for layouts.
QGraphicsWidget* box(double width, double height, QGraphicsItem* parent = nullptr)
{
    // Both policies are Fixed, so the preferred size is also the smallest and largest size the
    // item asks for. The vertical layout test loosens one direction on a single box to see that
    // box alone take the spare height.
    auto* item = new QGraphicsWidget(parent);
    item->setPreferredSize(width, height);
    item->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return item;
}

// Gives each test a plain widget of 460 by 200 in the scene. A test puts its layout on that
// widget, so positions can be compared in the widget's own coordinates.
class DeckPanelTest : public DeckTest
{
protected:
    void SetUp() override
    {
        DeckTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function. Without this check
        // the lines below would go on to use a scene that may not have been made.
        ASSERT_FALSE(HasFatalFailure());
        unit = new QGraphicsWidget;
        // The scene takes ownership of the widget, so the fixture has no TearDown to delete it.
        scene->addItem(unit);
        unit->resize(460, 200);
    }

    DeckPanelsLayout* installPanelsLayout(Qt::Orientation orientation)
    {
        auto* layout = new DeckPanelsLayout(orientation);
        // The widget owns the layout from here on and the returned pointer is borrowed. A second
        // call in the same test would delete the first layout.
        unit->setLayout(layout);
        return layout;
    }

    DeckPanel* newPanel(const QString& title)
    {
        auto* panel = new DeckPanel(title);
        // The preferred height of 300 lies well above the 178 the horizontal layout allows, so the
        // cap has something to cut.
        panel->setPreferredSize(80, 300);
        return panel;
    }

    QGraphicsWidget* unit = nullptr;
};

TEST_F(DeckPanelTest, PanelsInAHorizontalLayoutAreCappedAndTitledUnderneath)
{
    DeckPanelsLayout* layout = installPanelsLayout(Qt::Horizontal);
    // The spy has to be connected before addPanel, because it records only signals sent after it
    // was made.
    QSignalSpy added(layout, &DeckPanelsLayout::panelAdded);
    DeckPanel* panel = newPanel(QStringLiteral("Compressor"));
    layout->addPanel(panel);
    EXPECT_EQ(panel->maximumHeight(), 178.0);
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.first().first().value<DeckPanel*>(), panel);
    EXPECT_EQ(layout->panels(), QList<DeckPanel*>{panel});
    // The layout's items are containers that pair a panel with its label, so itemAt(0) is not the
    // panel itself. panels() is the call that gives the bare panels.
    auto* container = dynamic_cast<PanelContainer*>(layout->itemAt(0));
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->label()->text(), QStringLiteral("Compressor"));
    EXPECT_EQ(container->label()->color(), QColor(Qt::white));
    EXPECT_EQ(container->label()->preferredHeight(), 15.0);
    // Activating lays the items out at once instead of on a later event. Scene y grows downwards,
    // so the label's larger y means it is below the panel.
    layout->activate();
    EXPECT_GT(container->label()->mapToScene(0, 0).y(), panel->mapToScene(0, 0).y()) << "the title sits under";

    // The label follows the panel's visibility.
    panel->hide();
    EXPECT_FALSE(container->label()->isVisible());
    panel->show();
    EXPECT_TRUE(container->label()->isVisible());

    // A vertical layout leaves the height alone and puts the title beside the panel.
    auto* vertical = new DeckPanelsLayout(Qt::Vertical);
    DeckPanel* side = newPanel(QStringLiteral("Side"));
    vertical->addPanel(side);
    EXPECT_GT(side->maximumHeight(), 178.0);
    auto* sideContainer = dynamic_cast<PanelContainer*>(vertical->itemAt(0));
    // The title's 15 is a width here and a height in the horizontal layout, since the strip for
    // the title turns with the orientation.
    EXPECT_EQ(sideContainer->label()->preferredWidth(), 15.0);
    vertical->removeAllPanels();
    delete vertical;
}

TEST_F(DeckPanelTest, RemovingPanelsDeletesThemAndAStrangerChangesNothing)
{
    DeckPanelsLayout* layout = installPanelsLayout(Qt::Horizontal);
    // The QPointer becomes null when the panel is destroyed, so it can be asked after the removal,
    // when a plain pointer would dangle.
    QPointer<DeckPanel> first = newPanel(QStringLiteral("A"));
    DeckPanel* second = newPanel(QStringLiteral("B"));
    layout->addPanel(first);
    // Inserting at index 0 puts B ahead of A, which was added earlier, so the list reads B, A.
    layout->insertPanel(0, second);
    EXPECT_EQ(layout->panels(), (QList<DeckPanel*>{second, first}));
    QSignalSpy removed(layout, &DeckPanelsLayout::panelRemoved);
    // The stranger never enters the layout, so the unique_ptr stays its owner and deletes it at
    // the end of the test.
    std::unique_ptr<DeckPanel> stranger(newPanel(QStringLiteral("C")));
    layout->removePanel(stranger.get());
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(layout->count(), 2);
    layout->removePanel(first);
    EXPECT_EQ(removed.count(), 1);
    // No event loop runs between the removal and this check, so the panel must be deleted within
    // removePanel. A deferred deletion would leave the pointer set.
    EXPECT_TRUE(first.isNull());
    layout->removeAllPanels();
    EXPECT_EQ(layout->count(), 0);
    // The spy keeps its count: one signal for A and one more for B, the only panel left for
    // removeAllPanels.
    EXPECT_EQ(removed.count(), 2);
}

TEST_F(DeckPanelTest, SeparatorsStandBeforeEveryPanelButTheFirstHiddenOnesIncluded)
{
    DeckPanelsLayout* layout = installPanelsLayout(Qt::Horizontal);
    layout->addPanel(newPanel(QStringLiteral("One")));
    layout->activate();
    EXPECT_TRUE(layout->separatorLines(unit).isEmpty());
    DeckPanel* middle = newPanel(QStringLiteral("Two"));
    layout->addPanel(middle);
    DeckPanel* last = newPanel(QStringLiteral("Three"));
    layout->addPanel(last);
    // Hiding the middle panel before the layout is activated shows that visibility does not lower
    // the count: three panels still give two lines.
    middle->hide();
    layout->activate();
    const QList<QLineF> lines = layout->separatorLines(unit);
    ASSERT_EQ(lines.size(), 2);
    // The panel's rectangle is mapped into the widget's coordinates, the ones separatorLines was
    // asked for. The first panel has no line, so index 1 belongs to the third panel. Its line
    // stands 2 left of the panel and stops 3 short of the top and bottom.
    const QRectF lastRect = unit->mapRectFromItem(last, last->rect());
    EXPECT_EQ(lines.at(1).p1(), QPointF(lastRect.left() - 2, lastRect.top() + 3));
    EXPECT_EQ(lines.at(1).p2(), QPointF(lastRect.left() - 2, lastRect.bottom() - 3));
}

TEST_F(DeckPanelTest, PressableGroupsTakeLeftPressesAndOthersPassThemOn)
{
    auto* below = new DeckPanelGroupWidget(true);
    scene->addItem(below);
    below->setGeometry(QRectF(20, 20, 60, 40));
    auto* above = new DeckPanelGroupWidget(false);
    scene->addItem(above);
    above->setGeometry(QRectF(20, 20, 60, 40));
    // Both groups cover the same area, and the higher z value makes the one that is not pressable
    // receive the click first. The lower one can hear the press only if the upper one lets it
    // through.
    above->setZValue(1);
    QSignalSpy pressed(below, &DeckPanelGroupWidget::pressed);
    QTest::mouseClick(window(), Qt::LeftButton, {}, windowPoint(QPointF(50, 40)));
    EXPECT_EQ(pressed.count(), 1) << "the group that is not pressable passes the press on";
    QTest::mouseClick(window(), Qt::RightButton, {}, windowPoint(QPointF(50, 40)));
    EXPECT_EQ(pressed.count(), 1);
    // This group is put in no scene, so the test deletes it itself.
    auto* solo = DeckPanelGroupWidget::createForItem(box(10, 10), true);
    EXPECT_TRUE(solo->isPressable());
    delete solo;
}

TEST_F(DeckPanelTest, AutoHideScrollBarsShowOnlyWithARange)
{
    QWidget host;
    auto* bar = new AutoHideScrollBar(Qt::Horizontal, &host);
    // A child of a hidden window reports itself as not visible, so the host must be shown before
    // the bar's own visibility means anything.
    host.show();
    bar->setRange(0, 0);
    EXPECT_FALSE(bar->isVisible());
    bar->setRange(0, 40);
    EXPECT_TRUE(bar->isVisible());
    // The range 5 to 5 is empty although its maximum is not zero, so the bar has to compare the
    // two ends and not look at the maximum alone.
    bar->setRange(5, 5);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(DeckPanelTest, GridArrangements)
{
    struct Place
    {
        int row;
        int column;
    };
    // Each case gives the constructor flag, the number of items, the cell expected for each item
    // in insertion order, and the horizontal spacing expected after 12 is set. In the zig-zag,
    // item i goes to column i and row i % 2. In the paired case, item 3 goes to row 1 and column
    // 2. Five items zig-zag even with the flag set.
    const struct
    {
        const char* name;
        bool pair;
        int items;
        QList<Place> places;
        qreal spacing;
    } cases[] = {
        {"one, centred between spacers", false, 1, {{1, 0}}, 6},
        {"two in one column", false, 2, {{0, 0}, {1, 0}}, 6},
        {"four paired", true, 4, {{0, 0}, {1, 0}, {0, 2}, {1, 2}}, 12},
        {"five zig-zag", true, 5, {{0, 0}, {1, 1}, {0, 2}, {1, 3}, {0, 4}}, 6},
        {"four without the flag", false, 4, {{0, 0}, {1, 1}, {0, 2}, {1, 3}}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* owner = new QGraphicsWidget;
        scene->addItem(owner);
        auto* grid = new DeckGridLayout(c.pair);
        owner->setLayout(grid);
        // The same 12 is set for each case, but only the paired arrangement reports it unchanged;
        // the others report half, 6. The spacing is read after the last insert, because the
        // arrangement depends on the number of items.
        grid->setSpacing(12);
        QList<QGraphicsWidget*> items;
        for (int i = 0; i < c.items; ++i) {
            items << box(30, 30);
            grid->insertItem(i, items.last());
        }
        // Spacers are not counted among the arranged items: with one control this gives 1 while
        // count() gives 3.
        EXPECT_EQ(grid->arrangedItems().size(), c.items);
        for (int i = 0; i < c.items; ++i)
            EXPECT_EQ(grid->itemAt(c.places.at(i).row, c.places.at(i).column), items.at(i)) << "item " << i;
        EXPECT_EQ(grid->horizontalSpacing(), c.spacing);
        if (c.items == 1) {
            ASSERT_EQ(grid->count(), 3);
            EXPECT_NE(dynamic_cast<SpacerGraphicsWidget*>(grid->itemAt(0, 0)), nullptr);
            EXPECT_NE(dynamic_cast<SpacerGraphicsWidget*>(grid->itemAt(2, 0)), nullptr);
            // A second control takes the spacers out of the arrangement.
            grid->insertItem(1, box(30, 30));
            EXPECT_EQ(grid->count(), 2);
        }
        delete owner;
    }
}

TEST_F(DeckPanelTest, AVerticalLayoutGivesExpandingItemsOnlyWhatIsLeft)
{
    // Inside another layout the vertical one takes the height it is given.
    auto* owner = new QGraphicsWidget;
    scene->addItem(owner);
    auto* outer = new QGraphicsLinearLayout(Qt::Vertical);
    outer->setContentsMargins(0, 0, 0, 0);
    owner->setLayout(outer);
    auto* layout = new VerticalGraphicsLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    outer->addItem(layout);
    EXPECT_EQ(layout->spacing(), 0.0);
    QGraphicsWidget* top = box(40, 20);
    QGraphicsWidget* stretch = box(40, 30);
    // Only the height may grow. The preferred 30 stays the item's hint, but its final height comes
    // from what the others leave.
    stretch->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    QGraphicsWidget* hidden = box(40, 25);
    QGraphicsWidget* bottom = box(60, 10);
    layout->addItem(top);
    layout->addItem(stretch);
    layout->addItem(hidden);
    layout->addItem(bottom);
    // The hidden box still takes its 25 and the spacing beside it, which the positions checked
    // below depend on.
    hidden->hide();
    layout->setSpacing(5);
    EXPECT_EQ(layout->effectiveSizeHint(Qt::PreferredSize).width(), 60.0);
    owner->resize(100, 200);
    // The other heights are 20, 25 and 10, and three gaps of 5 make 15, so 70 is taken from 200.
    // The expanding item starts at 20 + 5 = 25, and the bottom one at 190, where its 10 ends
    // exactly at 200.
    layout->activate();
    // 200 - (20 + 30 + 10 + 10) = 130 left for the expanding item.
    EXPECT_EQ(stretch->geometry(), QRectF(0, 25, 60, 130));
    EXPECT_EQ(top->geometry(), QRectF(0, 0, 60, 20)) << "nested, the widest item gives the width";
    EXPECT_EQ(bottom->geometry().top(), 25 + 130 + 5 + 25 + 5.0) << "hidden items are placed too";
}

TEST_F(DeckPanelTest, AddOperationsBindControlsThatFollowThePanelsContext)
{
    auto* panel = new DeckPanel(QStringLiteral("Bus"));
    scene->addItem(panel);
    EXPECT_EQ(panel->title(), QStringLiteral("Bus"));
    EXPECT_EQ(panel->targetObject(), nullptr);
    EXPECT_EQ(panel->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    MixerBus* master = mixer->masterBus();
    // The two dial operations differ in the accessor they bind: the first makes an automatable
    // one, the plain one does not. The snapshot checks at the end rest on that difference.
    DeckDialControl* dial = panel->addDialControl(master, "volume", QColor(217, 0, 66), DeckDialControl::Large);
    DeckDialControl* plain = panel->addPlainDialControl(master, "pitch", Qt::yellow, DeckDialControl::Small);
    ButtonControl* button = panel->addButtonControl(master, "inputFormatOverridden", createToggleIcon(), true);
    DropdownControl* dropdown = panel->addDropdownControl(master, "overridingInputFormat", 70);
    NumberBoxControl* number = panel->addNumberBoxControl(master, "pitch", QColor(250, 199, 71), false);
    DeckFaderControl* fader = panel->addFaderControl(master, "volume");
    // The caller places the controls.
    auto* row = new QGraphicsLinearLayout(Qt::Horizontal, panel);
    for (QGraphicsWidget* control : std::initializer_list<QGraphicsWidget*>{dial, plain, button, dropdown, number, fader})
        row->addItem(control);
    EXPECT_NE(qobject_cast<AutomatablePropertyAccessor*>(dial->propertyAccessor()), nullptr);
    EXPECT_EQ(qobject_cast<AutomatablePropertyAccessor*>(plain->propertyAccessor()), nullptr);
    EXPECT_EQ(plain->propertyAccessor()->object(), master);
    ASSERT_NE(button->propertyAccessor(), nullptr);
    EXPECT_EQ(button->propertyAccessor()->propertyName(), QByteArray("inputFormatOverridden"));
    EXPECT_EQ(dropdown->preferredWidth(), 70.0);
    EXPECT_EQ(number->numberBox()->barColor(), QColor(250, 199, 71));
    EXPECT_EQ(fader->captionLabel()->text(), QStringLiteral("Volume"));

    // A snapshot in view reaches every control through the panel.
    panel->setContext(editorContext, ControlContext::SnapshotInView);
    editorContext->setSnapshotInView(newSnapshot());
    EXPECT_FALSE(dial->propertyAccessor()->isScopedIn());
    EXPECT_FALSE(fader->handle()->isInScope());
    EXPECT_TRUE(plain->propertyAccessor()->isScopedIn()) << "a plain accessor takes no snapshot";
}

// The classes that implement an interface beside QObject answer qobject_cast to it, as the code
// that finds a control's context or a layout through QObject does.
TEST_F(DeckPanelTest, EachLayoutAndControlIsFoundAsTheInterfacesItImplements)
{
    auto* fader = new MinMaxFaderControl(unit);
    auto* panels = new DeckPanelsLayout(Qt::Horizontal);
    auto* vertical = new VerticalGraphicsLayout;
    auto* area = new QGraphicsWidget(unit);
    auto* scrolled = new ScrollAreaLayout(new QGraphicsWidget);
    area->setLayout(scrolled);
    // A null asContext is a real expectation, that the cast fails, while a null asLayout means the
    // layout cast is not checked for that row.
    const struct
    {
        const char* name;
        QObject* object;
        void* asContext;
        void* asLayout;
    } cases[] = {
        { "MinMaxFaderControl", fader, static_cast<ControlContext*>(fader), nullptr },
        { "DeckPanelsLayout", panels, static_cast<ControlContext*>(panels), nullptr },
        { "VerticalGraphicsLayout", vertical, nullptr, static_cast<QGraphicsLayout*>(vertical) },
        { "ScrollAreaLayout", scrolled, nullptr, static_cast<QGraphicsLayout*>(scrolled) },
    };
    for (const auto& c : cases) {
        // A base that stands beside QObject can lie at another address within the object. The
        // static_cast in the table gives the right address, and comparing as void pointers shows
        // that qobject_cast arrives at the same one.
        EXPECT_EQ(static_cast<void*>(qobject_cast<ControlContext*>(c.object)), c.asContext) << c.name;
        if (c.asLayout) {
            EXPECT_EQ(static_cast<void*>(qobject_cast<QGraphicsLayout*>(c.object)), c.asLayout) << c.name;
        }
    }
    // These two layouts were put on no widget. The fader and the scroll area's layout hang under
    // the fixture's widget and go with it.
    delete panels;
    delete vertical;
}

} // namespace
