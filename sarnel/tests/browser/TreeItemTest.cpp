// The header item at the root of a tree model made with column headers, and what the model
// takes from it.
#include "Browser/TreeItem.h"
#include "SourceControl/SubmitItemTreeWidget.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Another item class, with its own type id.
class NamedItem : public TreeItem
{
public:
    // The type id is handed to the base class, which answers typeId() with it.
    NamedItem()
        : TreeItem(typeIdOfClass())
    {
    }
    // The static local draws an id on the first call and keeps it, so all items of this class
    // share one and each further class gets a new one.
    static int typeIdOfClass()
    {
        static const int id = TreeModel::nextItemId();
        return id;
    }
    int columnCount() const override { return 1; }
    QVariant data(int, int) const override { return QStringLiteral("name"); }
};

} // namespace

TEST(HeaderTreeItem, AnswersItsValuesForEveryRoleAndNothingOutsideThem)
{
    HeaderTreeItem item({ QStringLiteral("Audio File"), QStringLiteral("Length") });
    EXPECT_EQ(item.columnCount(), 2);
    // The role plays no part in the answer: column 1 gives "Length" for all three.
    for (const int role : { int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::UserRole) })
        EXPECT_EQ(item.data(1, role), QVariant(QStringLiteral("Length"))) << role;
    // With two values the columns are 0 and 1; -1 and 2 are the nearest ones outside.
    EXPECT_FALSE(item.data(-1, Qt::DisplayRole).isValid());
    EXPECT_FALSE(item.data(2, Qt::DisplayRole).isValid());
    EXPECT_FALSE(item.setData(QStringLiteral("Other"), 0, Qt::EditRole));
    EXPECT_EQ(item.data(0, Qt::DisplayRole), QVariant(QStringLiteral("Audio File")));
    EXPECT_EQ(item.flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // An item belongs to a node once it is in a model, and this one is in none.
    EXPECT_EQ(item.node(), nullptr);
    EXPECT_FALSE(item.flag());
}

TEST(HeaderTreeItem, AllHeaderItemsShareOneTypeIdThatNoOtherItemClassHas)
{
    // One header without values and one with numbers: the contents have no bearing on the type id.
    HeaderTreeItem a({});
    HeaderTreeItem b({ 1, 2 });
    NamedItem other;
    EXPECT_EQ(a.typeId(), b.typeId());
    EXPECT_NE(other.typeId(), a.typeId());
}

TEST(HeaderTreeItem, AModelMadeWithHeadersTakesItsColumnsAndHeadersFromTheRootItem)
{
    TreeModel model(QList<QVariant> { QStringLiteral("Audio File") }, nullptr);
    ASSERT_NE(model.rootNode(), nullptr);
    ASSERT_NE(model.rootNode()->item, nullptr);
    // The links go both ways: the node holds the item and the item knows its node.
    EXPECT_EQ(model.rootNode()->item->node(), model.rootNode());
    EXPECT_EQ(model.rootNode()->parent, nullptr);
    EXPECT_TRUE(model.rootNode()->children.isEmpty());
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole), QVariant(QStringLiteral("Audio File")));
    // The item would answer here as well, as it ignores the role. It is the model that limits
    // headers to the horizontal display role.
    EXPECT_FALSE(model.headerData(0, Qt::Vertical, Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());

    // Rebuilding keeps the headers, in one reset.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.rebuild();
    // One reset tells views to drop their indexes once, not for each step of the rebuild.
    EXPECT_EQ(resets.count(), 1);
    ASSERT_NE(model.rootNode()->item, nullptr);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole), QVariant(QStringLiteral("Audio File")));
}

TEST(HeaderTreeItem, AnEmptyHeaderListGivesNoColumnsUntilARebuildLeavesTheRootWithoutItem)
{
    TreeModel model(QList<QVariant> {}, nullptr);
    ASSERT_NE(model.rootNode()->item, nullptr);
    // The header item is there but has no values, so it counts zero columns.
    EXPECT_EQ(model.columnCount(), 0);
    model.rebuild();
    EXPECT_EQ(model.rootNode()->item, nullptr);
    // Without an item at the root, the model falls back to one column.
    EXPECT_EQ(model.columnCount(), 1);

    // A model made without headers has a root without item too.
    TreeModel plain(static_cast<TreeModelController*>(nullptr), nullptr);
    EXPECT_EQ(plain.rootNode()->item, nullptr);
    EXPECT_EQ(plain.columnCount(), 1);
}
