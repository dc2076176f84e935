// The deck's panel grid: one panel between spacers, two stacked, more staggered or paired, and
// the horizontal spacing that goes with each arrangement.
#include "Browser/DeckGridLayout.h"

#include <QGraphicsWidget>

#include <gtest/gtest.h>

namespace {

// A panel's upper left cell, counted from 0, and the number of columns it covers. The comparison
// lets EXPECT_EQ take it, and the stream operator below makes a failure print both places in a
// readable form.
struct Place
{
    int row;
    int column;
    int columnSpan;
    bool operator==(const Place& other) const
    {
        return row == other.row && column == other.column && columnSpan == other.columnSpan;
    }
};

std::ostream& operator<<(std::ostream& out, const Place& place)
{
    return out << "(" << place.row << "," << place.column << " span " << place.columnSpan << ")";
}

// Where the layout put the item; row -1 when it is not in the layout.
Place placeOf(const QGraphicsGridLayout& layout, const QGraphicsLayoutItem* item)
{
    // Scans row by row from the left, so the first hit is the item's upper left cell. itemAt
    // returns the same item for each cell it covers, so the run of equal cells gives the span: an
    // item in columns 1 and 2 of row 1 comes out as { 1, 1, 2 }. Row spans are not reported.
    for (int row = 0; row < layout.rowCount(); ++row) {
        for (int column = 0; column < layout.columnCount(); ++column) {
            if (layout.itemAt(row, column) == item) {
                int span = 1;
                while (column + span < layout.columnCount() && layout.itemAt(row, column + span) == item)
                    ++span;
                return { row, column, span };
            }
        }
    }
    return { -1, -1, 0 };
}

// A widget with a DeckGridLayout set on it. The host takes ownership of the layout and is the
// parent of the panels, so nothing here is deleted by hand.
struct Deck
{
    explicit Deck(int pairing)
    {
        layout = new DeckGridLayout(pairing);
        host.setLayout(layout);
        // Sets both spacings to 10; the layout then makes the horizontal one 5 or leaves it at 10,
        // depending on the arrangement.
        layout->setSpacing(10);
    }
    QGraphicsWidget* addPanel()
    {
        auto* panel = new QGraphicsWidget(&host);
        layout->addItem(panel);
        return panel;
    }
    QGraphicsWidget host;
    DeckGridLayout* layout;
};

} // namespace

TEST(DeckGridLayout, OnePanelSitsBetweenSpacersAndTwoStack)
{
    Deck deck(1);
    QGraphicsWidget* first = deck.addPanel();
    EXPECT_EQ(deck.layout->count(), 3);
    EXPECT_EQ(placeOf(*deck.layout, first), (Place { 1, 0, 1 }));
    // The cast from layout item to widget holds because the items here are all widgets;
    // qobject_cast then gives null for anything but a spacer.
    EXPECT_TRUE(qobject_cast<SpacerGraphicsWidget*>(static_cast<QGraphicsWidget*>(deck.layout->itemAt(0, 0))));
    EXPECT_TRUE(qobject_cast<SpacerGraphicsWidget*>(static_cast<QGraphicsWidget*>(deck.layout->itemAt(2, 0))));
    EXPECT_DOUBLE_EQ(deck.layout->horizontalSpacing(), 5);

    QGraphicsWidget* second = deck.addPanel();
    // The second panel removes both spacers, so the count falls from 3 to 2 and the first panel
    // moves up from row 1 to row 0.
    EXPECT_EQ(deck.layout->count(), 2);
    EXPECT_EQ(placeOf(*deck.layout, first), (Place { 0, 0, 1 }));
    EXPECT_EQ(placeOf(*deck.layout, second), (Place { 1, 0, 1 }));
    EXPECT_DOUBLE_EQ(deck.layout->horizontalSpacing(), 10);
}

TEST(DeckGridLayout, FourPanelsPairWithTheOptionAndStaggerWithout)
{
    // Places are listed in the order of adding. Paired, panels 0 and 1 share columns 0 and 1, and
    // panels 2 and 3 share columns 2 and 3. Staggered, the lower row starts one column later,
    // which is half a panel.
    const struct
    {
        int pairing;
        Place places[4];
        double spacing;
    } cases[] = {
        { 1, { { 0, 0, 2 }, { 1, 0, 2 }, { 0, 2, 2 }, { 1, 2, 2 } }, 10 },
        { 0, { { 0, 0, 2 }, { 1, 1, 2 }, { 0, 2, 2 }, { 1, 3, 2 } }, 5 },
    };
    for (const auto& test : cases) {
        Deck deck(test.pairing);
        QList<QGraphicsWidget*> panels;
        for (int i = 0; i < 4; ++i)
            panels << deck.addPanel();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(placeOf(*deck.layout, panels.at(i)), test.places[i]) << "pairing " << test.pairing << " panel " << i;
        EXPECT_DOUBLE_EQ(deck.layout->horizontalSpacing(), test.spacing) << test.pairing;
    }
    // Three panels with pairing on stay staggered: pairing needs an even number.
    Deck odd(1);
    QList<QGraphicsWidget*> panels;
    for (int i = 0; i < 3; ++i)
        panels << odd.addPanel();
    // Paired, the second panel would start at column 0; column 1 shows the stagger.
    EXPECT_EQ(placeOf(*odd.layout, panels.at(1)), (Place { 1, 1, 2 }));
    EXPECT_DOUBLE_EQ(odd.layout->horizontalSpacing(), 5);
}

TEST(SpacerGraphicsWidget, IsOnePixelWideAndGrowsInHeight)
{
    SpacerGraphicsWidget spacer;
    EXPECT_DOUBLE_EQ(spacer.preferredWidth(), 1);
    EXPECT_EQ(spacer.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(spacer.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
}
