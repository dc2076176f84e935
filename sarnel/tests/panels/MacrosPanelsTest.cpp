/*
 * Tests the deck unit that shows a macros panel for whatever is selected, such as an event's
 * master track or a group bus. Each test sets the editor context or passes a selection to the
 * unit, then searches the resulting panel's item tree for controls and checks their number, size
 * or look. The context has a say as well: while its event is a snapshot, the snapshot's panel is
 * shown whatever the selection is. Two checks read rendered pixels, one for the caption's contrast
 * and one for the button icon's two states.
 */
#include "DeckTestSupport.h"

#include "Controls/DialGraphicsWidget.h"
#include "Controls/DropdownGraphicsWidget.h"
#include "Deck/DeckControls.h"
#include "Deck/DialControl.h"
#include "Deck/EventMacrosDeckUnitGraphicsWidget.h"
#include "Framework/SelectionTint.h"
#include "Model/EventMixer.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerEffect.h"
#include "Model/MixerGroup.h"
#include "Panels/MacrosPanels.h"

#include <algorithm>

// Adds the macros unit to the deck scene and offers helpers that look into its panel. The unit
// gets its context in SetUp, before any test passes it a selection.
class MacrosPanelsTest : public DeckTest
{
protected:
    void SetUp() override
    {
        DeckTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        unit = new EventMacrosDeckUnitGraphicsWidget;
        scene->addItem(unit);
        unit->setContext(editorContext);
    }

    // With no panel or several, this returns text such as <0 panels>, so a failed comparison says
    // what was there and first() is never called on an empty list.
    QString shownTitle() const
    {
        const QList<DeckPanel*> panels = unit->panels();
        return panels.size() == 1 ? panels.first()->title() : QStringLiteral("<%1 panels>").arg(panels.size());
    }
    // Walks the first panel's descendants level by level, taking from the front and adding
    // children at the back, so controls nearer the panel come first. Without a panel the result is
    // empty.
    template <typename T> QList<T*> controls() const
    {
        QList<T*> found;
        const QList<DeckPanel*> panels = unit->panels();
        QList<QGraphicsItem*> pending = panels.isEmpty() ? QList<QGraphicsItem*>() : panels.first()->childItems();
        while (!pending.isEmpty()) {
            QGraphicsItem* item = pending.takeFirst();
            // Plain graphics items give a null object here and the cast passes null on, so they
            // are skipped as matches while their children are still searched.
            if (auto* control = qobject_cast<T*>(item->toGraphicsObject()))
                found << control;
            pending += item->childItems();
        }
        return found;
    }
    // Gives -1 unless the panel has exactly one dropdown, so a missing or an additional one cannot
    // pass for a valid count.
    int stealingEntries() const
    {
        const QList<DropdownControl*> found = controls<DropdownControl>();
        return found.size() == 1 ? found.first()->dropdown()->count() : -1;
    }

    EventMacrosDeckUnitGraphicsWidget* unit = nullptr;
};

TEST_F(MacrosPanelsTest, TheCaptionsStandOutOnTheUnitsBackgroundInTheBlackMacrosView)
{
    // The deck stack's macros view is black, as the deck's surroundings are.
    scene->setBackgroundBrush(Qt::black);
    unit->updateForSelection(event->masterTrack());
    // No layout manages the unit here, so it is given its preferred size by hand; the caption's
    // area is computed from this geometry.
    unit->setGeometry(QRectF(QPointF(0, 0), unit->effectiveSizeHint(Qt::PreferredSize)));
    QCoreApplication::processEvents();
    const QList<DeckDialControl*> dials = controls<DeckDialControl>();
    ASSERT_EQ(dials.size(), 1);
    DeckCaptionLabel* caption = dials.first()->captionLabel();
    ASSERT_NE(caption, nullptr);
    ASSERT_TRUE(caption->isVisible());
    const QImage shot = grab();
    // Mapping to the view gives a polygon, so its bounding rectangle is used, and cutting that to
    // the image keeps the pixel reads below in range.
    const QRect area = view->mapFromScene(caption->mapToScene(caption->boundingRect())).boundingRect() & shot.rect();
    ASSERT_FALSE(area.isEmpty());
    // Both start at the opposite end of the scale, so the first pixel read already replaces them.
    int darkest = 255;
    int lightest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const int grey = qGray(shot.pixel(x, y));
            darkest = std::min(darkest, grey);
            lightest = std::max(lightest, grey);
        }
    }
    EXPECT_GT(lightest - darkest, 60) << "the caption's text differs from what lies behind it";
    // The caption's text on the unit's background, not on the view's black.
    EXPECT_GT(lightest, 40);
}

TEST_F(MacrosPanelsTest, TheUnitShowsThePanelOfWhatIsWorkedOn)
{
    EXPECT_EQ(unit->unitKind(), 20);
    EXPECT_TRUE(unit->panels().isEmpty());

    unit->updateForSelection(event->masterTrack());
    EXPECT_EQ(shownTitle(), "Event Macros");
    EXPECT_EQ(unit->shownEvent(), event);
    EXPECT_EQ(stealingEntries(), 4);
    EXPECT_EQ(controls<DeckDialControl>().size(), 1);
    EXPECT_EQ(controls<NumberBoxControl>().size(), 4);
    EXPECT_EQ(controls<ButtonControl>().size(), 1);
    // The event mixer's master bus of the same event keeps the same panel.
    DeckPanel* shown = unit->panels().first();
    // Comparing pointers, not titles, shows that the panel is kept and not rebuilt when the
    // selection moves within the same event.
    unit->updateForSelection(event->mixer()->masterBus());
    EXPECT_EQ(unit->panels().value(0), shown);

    // A group bus, then things that have no macros.
    auto* group = project->make<MixerGroup>("MixerGroup");
    ASSERT_NE(group, nullptr);
    unit->updateForSelection(group);
    EXPECT_EQ(shownTitle(), "Group Macros");
    EXPECT_EQ(stealingEntries(), 3);
    EXPECT_TRUE(unit->isVisible());
    GroupTrack* track = nullptr;
    {
        UndoMacroScope macro(QStringLiteral("Add Track"));
        track = event->addGroupTrack(QString());
    }
    ASSERT_NE(track, nullptr);
    MixerEffect* effect = bus->effectChain()->effects().value(0);
    ASSERT_NE(effect, nullptr);
    for (QObject* none : { static_cast<QObject*>(track), static_cast<QObject*>(effect) }) {
        // The group is selected again in each round so that there is a panel to remove; otherwise
        // the second round would start with the unit already empty.
        unit->updateForSelection(group);
        unit->updateForSelection(none);
        EXPECT_TRUE(unit->panels().isEmpty());
        EXPECT_FALSE(unit->isVisible());
    }

    // While a snapshot is edited its panel wins over the selection.
    Snapshot* snapshot = newSnapshot();
    ASSERT_NE(snapshot, nullptr);
    // The context is changed first and a group, which has a panel of its own, is selected after
    // it, so the title shows which of the two decides.
    editorContext->setEvent(snapshot);
    unit->updateForSelection(group);
    EXPECT_EQ(shownTitle(), "Snapshot Macros");
    ASSERT_EQ(controls<DeckDialControl>().size(), 1);
}

TEST_F(MacrosPanelsTest, DialsTakeTheirSizesFromTheStyleTable)
{
    EXPECT_EQ(DeckDialControl::dialDiameter(DeckDialControl::Large), 50);
    EXPECT_EQ(DeckDialControl::dialDiameter(DeckDialControl::ExtraLarge), 72);
    // A style number without an entry of its own falls back to 44.
    EXPECT_EQ(DeckDialControl::dialDiameter(7), 44);
    unit->updateForSelection(event->masterTrack());
    ASSERT_EQ(controls<DeckDialControl>().size(), 1);
    EXPECT_EQ(controls<DeckDialControl>().first()->dialGraphicsWidget()->preferredWidth(), 50);
    editorContext->setEvent(newSnapshot());
    // Even a null selection shows the snapshot's panel, because the event in the context is
    // enough. Its dial is the extra large one, 72, against 50 for an event.
    unit->updateForSelection(nullptr);
    ASSERT_EQ(controls<DeckDialControl>().size(), 1);
    EXPECT_EQ(controls<DeckDialControl>().first()->dialGraphicsWidget()->preferredWidth(), 72);
}

TEST_F(MacrosPanelsTest, TheDopplerButtonShowsOffWhenUncheckedAndOnWhenChecked)
{
    const QIcon icon = dopplerButtonIcon();
    // Without any size in the icon, value(0) gives an invalid size of width -1, which the next
    // check reports.
    const QSize size = icon.availableSizes(QIcon::Normal, QIcon::Off).value(0);
    EXPECT_EQ(size.width(), 62);
    const QImage off = icon.pixmap(size, QIcon::Normal, QIcon::Off).toImage();
    const QImage on = icon.pixmap(size, QIcon::Normal, QIcon::On).toImage();
    // Unchecked: an outline only; checked: filled in the number-box colour.
    EXPECT_EQ(off.pixelColor(4, size.height() / 2).alpha(), 0);
    // Reads the same pixel as the unchecked check, so the two results differ by the fill alone.
    EXPECT_EQ(on.pixelColor(4, size.height() / 2), styleColor(QStringLiteral("MixerDialBezel.DefaultNumberBoxColor")));
}
