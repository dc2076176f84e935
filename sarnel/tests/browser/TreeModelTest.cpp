// The tree model behind every tree pane: its rows, moves, lookups, header and the answers its
// controller gives.
#include "AudioBin/ModelHelpers.h"
#include "Browser/TreeModel.h"

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// A row showing one text, renamed through the edit role.
class TextItem : public TreeItem
{
public:
    explicit TextItem(const QString& text)
        : TreeItem(typeIdOfClass())
        , mText(text)
    {
    }
    static int typeIdOfClass()
    {
        static const int id = TreeModel::nextItemId();
        return id;
    }
    // The edit role gives the same text as the display role, so an editor starts with what the row
    // shows. Other columns and roles get an invalid value.
    QVariant data(int column, int role) const override
    {
        return column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole) ? QVariant(mText) : QVariant();
    }
    bool setData(const QVariant& value, int column, int role) override
    {
        // Refused before anything changes, so a failed edit leaves the text alone and repaints
        // nothing.
        if (column != 0 || role != Qt::EditRole)
            return false;
        mText = value.toString();
        // Sent after the text is stored, as listeners read the new value back at once.
        emitDataChanged();
        return true;
    }
    Qt::ItemFlags flags() const override { return TreeItem::flags() | Qt::ItemIsEditable; }

private:
    QString mText;
};

// A second item class for comparing type ids. It keeps the base class's flags and column count,
// which the last test looks at.
class OtherItem : public TreeItem
{
public:
    OtherItem()
        : TreeItem(typeIdOfClass())
    {
    }
    static int typeIdOfClass()
    {
        static const int id = TreeModel::nextItemId();
        return id;
    }
    QVariant data(int, int) const override { return {}; }
    bool setData(const QVariant&, int, int) override { return false; }
};

// The display texts of the direct children in row order; deeper rows are left out.
QStringList texts(const TreeModel& model, const QModelIndex& parent = QModelIndex())
{
    QStringList result;
    for (const QModelIndex& index : model.childIndexes(parent))
        result << index.data().toString();
    return result;
}

// A model under Qt's consistency checks, with rows a, b, c at the top and a1, a2 under a.
struct TestedModel
{
    // Must stay above the tester: members are initialised in this order and destroyed in reverse,
    // so the tester has a live model for as long as it exists.
    TreeModel model;
    // In Fatal mode the first broken model rule ends the test program, so each change made through
    // this struct is checked without an EXPECT.
    QAbstractItemModelTester tester { &model, QAbstractItemModelTester::FailureReportingMode::Fatal };
    TestedModel()
    {
        model.insertItems(0, { new TextItem("a"), new TextItem("b"), new TextItem("c") });
        // Needs the first call to be done, as index(0, 0) is row a only once the top rows are in.
        // The model takes over the items made with new.
        model.insertItems(0, { new TextItem("a1"), new TextItem("a2") }, model.index(0, 0));
    }
};

// A controller with answers unlike the defaults, so that a test can tell which one the model
// asked.
class RecordingController : public TreeModel::Controller
{
public:
    Qt::ItemFlags rootFlags() const override { return Qt::ItemIsDropEnabled | Qt::ItemIsEnabled; }
    QStringList mimeTypes() const override { return { QStringLiteral("application/x-test") }; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }
    bool dropMimeData(const QMimeData*, Qt::DropAction, int row, int, const QModelIndex&) override
    {
        droppedAt = row;
        return true;
    }
    // Starts at -2, which is no drop row in Qt (-1 means onto the parent), so an untouched value
    // cannot pass for a drop.
    int droppedAt = -2;
};

} // namespace

TEST(TreeModel, HeaderLabelsGiveColumnsAndHeadersAndSurviveARebuild)
{
    TreeModel model(QStringList { "Name", "Size" });
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal), QVariant("Size"));
    EXPECT_FALSE(model.headerData(2, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    // The header item answers its label for any role.
    EXPECT_EQ(model.rootNode()->item->data(0, Qt::ToolTipRole), QVariant("Name"));
    EXPECT_FALSE(model.rootNode()->item->setData("x", 0, Qt::EditRole));

    // Gives the rebuild something to clear. With no controller to fill the model again, it ends
    // with no rows while the labels stay.
    model.insertItems(0, { new TextItem("a") });
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.rebuild();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal), QVariant("Name"));
}

TEST(TreeModel, WithoutLabelsItHasOneColumnAndNoHeader)
{
    TreeModel model;
    EXPECT_EQ(model.columnCount(), 1);
    // The single column comes from the bare root, which has no labels to offer.
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal).isValid());
    // An empty label list has no columns until a rebuild leaves the root bare.
    TreeModel empty(QStringList {});
    EXPECT_EQ(empty.columnCount(), 0);
    empty.rebuild();
    EXPECT_EQ(empty.rootNode()->item, nullptr);
    EXPECT_EQ(empty.columnCount(), 1);
}

TEST(TreeModel, InsertsItemsInOrderAndAppendsPastTheEnd)
{
    TestedModel t;
    EXPECT_EQ(texts(t.model), QStringList({ "a", "b", "c" }));
    EXPECT_EQ(texts(t.model, t.model.index(0, 0)), QStringList({ "a1", "a2" }));
    // 99 lies past the three rows, so the item goes in at 3 instead of being refused.
    EXPECT_TRUE(t.model.insertItems(99, { new TextItem("d") }));
    EXPECT_EQ(texts(t.model), QStringList({ "a", "b", "c", "d" }));
    // Up from a2 leads to a, and up from a leads to the invisible root, which is an invalid index.
    EXPECT_EQ(t.model.parent(t.model.index(1, 0, t.model.index(0, 0))), t.model.index(0, 0));
    EXPECT_FALSE(t.model.parent(t.model.index(0, 0)).isValid());

    // An index of another model has no node here: the item stays with the caller.
    TreeModel other;
    other.insertItems(0, { new TextItem("x") });
    // On the stack, which suits a call that is refused: a model that took the item would also
    // delete it.
    TextItem kept("kept");
    EXPECT_FALSE(t.model.insertItems(0, { &kept }, other.index(0, 0)));
    // No node was attached, so the refusal came before the item was touched.
    EXPECT_EQ(kept.node(), nullptr);
}

TEST(TreeModel, EmptyRowsShowNothingAndHaveNoFlags)
{
    TestedModel t;
    // insertRows makes rows without items, here two under b. Their indexes are valid, yet each
    // question about them has to cope with the missing item.
    ASSERT_TRUE(t.model.insertRows(0, 2, t.model.index(1, 0)));
    const QModelIndex empty = t.model.index(0, 0, t.model.index(1, 0));
    EXPECT_FALSE(empty.data().isValid());
    EXPECT_EQ(t.model.flags(empty), Qt::NoItemFlags);
    EXPECT_FALSE(t.model.setData(empty, "x"));
    EXPECT_EQ(t.model.objectForIndex(empty), nullptr);
}

TEST(TreeModel, MovesAnnounceQtsDestinationRow)
{
    TestedModel t;
    // The fifth argument of this signal, at(4), is the destination row as Qt counts it, with the
    // moved row still in its old place.
    QSignalSpy moves(&t.model, &QAbstractItemModel::rowsAboutToBeMoved);
    ASSERT_TRUE(t.model.moveItem(0, 2));
    ASSERT_EQ(moves.count(), 1);
    // Moving 0 to 2 means ending at row 2. Counted before row 0 is taken out, that is in front of
    // row 3; announcing 2 would tell views that the row lands between b and c.
    EXPECT_EQ(moves.at(0).at(4).toInt(), 3);
    EXPECT_EQ(texts(t.model), QStringList({ "b", "c", "a" }));
    // The moved row keeps its children.
    EXPECT_EQ(texts(t.model, t.model.index(2, 0)), QStringList({ "a1", "a2" }));

    ASSERT_TRUE(t.model.moveItem(2, 0));
    // Moving up needs no such correction, as the rows before the target do not shift.
    EXPECT_EQ(moves.at(1).at(4).toInt(), 0);
    EXPECT_EQ(texts(t.model), QStringList({ "a", "b", "c" }));

    // Refused: a move onto itself, one to a row past the end, and one from a row that does not
    // exist. The count stays at 2, so none of them was announced.
    EXPECT_FALSE(t.model.moveItem(1, 1));
    EXPECT_FALSE(t.model.moveItem(0, 3));
    EXPECT_FALSE(t.model.moveItem(3, 0));
    EXPECT_EQ(moves.count(), 2);
}

TEST(TreeModel, RemovesRowsWithinTheParentOnlyAndRefusesOtherRanges)
{
    TestedModel t;
    QSignalSpy removals(&t.model, &QAbstractItemModel::rowsRemoved);
    // Two rows from 2 would reach row 3, and the last row is 2.
    EXPECT_FALSE(t.model.removeRows(2, 2));
    EXPECT_FALSE(t.model.removeRows(-1, 1));
    // Row a has two children. That the top level has three rows does not help, as the range is
    // checked against the given parent.
    EXPECT_FALSE(t.model.removeRows(0, 3, t.model.index(0, 0)));
    EXPECT_EQ(removals.count(), 0);
    EXPECT_EQ(t.model.rowCount(), 3);

    // Takes a along with its children, and b.
    EXPECT_TRUE(t.model.removeRows(0, 2));
    EXPECT_EQ(texts(t.model), QStringList({ "c" }));
}

TEST(TreeModel, ReplacesARowsItemOnlyForItsOwnIndexes)
{
    TestedModel t;
    QSignalSpy changes(&t.model, &QAbstractItemModel::dataChanged);
    auto* replacement = new TextItem("B");
    ASSERT_TRUE(t.model.setItemAdapter(t.model.index(1, 0), replacement));
    EXPECT_EQ(t.model.index(1, 0).data(), QVariant("B"));
    // One change signal and no removal or insertion, so views keep their selection and place.
    EXPECT_EQ(changes.count(), 1);
    // The new item is tied to the node that the row had already.
    EXPECT_EQ(replacement->node(), t.model.nodeForIndex(t.model.index(1, 0)));

    TreeModel other;
    other.insertItems(0, { new TextItem("x") });
    TextItem stranger("s");
    // An index of another model is refused, and so is the root's below. The stranger stays untied
    // and belongs to the test.
    EXPECT_FALSE(t.model.setItemAdapter(other.index(0, 0), &stranger));
    EXPECT_FALSE(t.model.setItemAdapter(QModelIndex(), &stranger));
    EXPECT_EQ(other.index(0, 0).data(), QVariant("x"));
    EXPECT_EQ(stranger.node(), nullptr);
}

TEST(TreeModel, RenamingARowGoesThroughItsItemAndRepaintsTheRow)
{
    TestedModel t;
    QSignalSpy changes(&t.model, &QAbstractItemModel::dataChanged);
    // Can be used throughout, as renaming moves no rows.
    const QModelIndex a2 = t.model.index(1, 0, t.model.index(0, 0));
    // setData uses the edit role unless told otherwise, and that is the one role TextItem accepts.
    EXPECT_TRUE(t.model.setData(a2, "renamed"));
    EXPECT_EQ(a2.data(), QVariant("renamed"));
    ASSERT_EQ(changes.count(), 1);
    // The signal names the nested row itself, not its parent a.
    EXPECT_EQ(changes.at(0).at(0).toModelIndex(), a2);
    EXPECT_FALSE(t.model.setData(a2, "x", Qt::DisplayRole));

    // An item in no model repaints nothing.
    TextItem loose("loose");
    EXPECT_TRUE(loose.setData("still", 0, Qt::EditRole));
    // Still one: neither the refused display role nor the item outside a model has sent a signal.
    EXPECT_EQ(changes.count(), 1);
}

TEST(TreeModel, TheRootsFlagsAndDragAnswersComeFromTheController)
{
    TreeModel model;
    // Without a controller the root reports that it takes drops, but no action and no format is on
    // offer.
    EXPECT_EQ(model.flags(QModelIndex()), Qt::ItemIsDropEnabled);
    EXPECT_EQ(model.supportedDropActions(), Qt::DropActions());
    EXPECT_TRUE(model.mimeTypes().isEmpty());
    EXPECT_EQ(model.mimeData({}), nullptr);

    TreeModel::Controller defaults;
    model.setController(&defaults);
    // A controller that overrides nothing answers differently from having none: the root loses its
    // drop flag and copying becomes the supported action.
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);
    EXPECT_EQ(model.supportedDropActions(), Qt::CopyAction);
    EXPECT_FALSE(model.dropMimeData(nullptr, Qt::CopyAction, 0, 0, QModelIndex()));

    RecordingController recording;
    model.setController(&recording);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::ItemIsDropEnabled | Qt::ItemIsEnabled);
    EXPECT_EQ(model.mimeTypes(), QStringList("application/x-test"));
    QMimeData data;
    // The format has to be one that mimeTypes() lists, as canDropMimeData looks for a known format
    // and a supported action.
    data.setData("application/x-test", "1");
    EXPECT_TRUE(model.canDropMimeData(&data, Qt::MoveAction, 4, 0, QModelIndex()));
    EXPECT_TRUE(model.dropMimeData(&data, Qt::MoveAction, 4, 0, QModelIndex()));
    // The row arrives unchanged, although the model is empty and has no row 4.
    EXPECT_EQ(recording.droppedAt, 4);
}

TEST(TreeModel, RemoveNestedIndexesKeepsTheAncestorsInOrder)
{
    TestedModel t;
    const QModelIndex parent = t.model.index(0, 0);
    const QModelIndex child = t.model.index(1, 0, parent);
    const QModelIndex other = t.model.index(2, 0);
    // The child comes first in the list but goes, because its parent is listed too. The other two
    // keep their order.
    EXPECT_EQ(removeNestedIndexes({ child, parent, other }), QModelIndexList({ parent, other }));
}

TEST(TreeModel, FindsARowByAPathGivenLeafFirst)
{
    TestedModel t;
    // The path runs upwards: "a2" is the row wanted and "a" the one above it.
    EXPECT_EQ(t.model.indexForPath({ "a2", "a" }, Qt::DisplayRole), t.model.index(1, 0, t.model.index(0, 0)));
    EXPECT_EQ(t.model.indexForPath({ "c" }, Qt::DisplayRole), t.model.index(2, 0));
    // One unknown name is enough to fail, whether it is the ancestor or, in the next check, the
    // leaf. An empty path finds nothing either.
    EXPECT_FALSE(t.model.indexForPath({ "a2", "nothing" }, Qt::DisplayRole).isValid());
    EXPECT_FALSE(t.model.indexForPath({ "nothing", "a" }, Qt::DisplayRole).isValid());
    EXPECT_FALSE(t.model.indexForPath({}, Qt::DisplayRole).isValid());
    // Match flags apply to the top level only.
    EXPECT_EQ(t.model.indexForPath({ "A" }, Qt::DisplayRole, QModelIndex(), Qt::MatchFixedString), t.model.index(0, 0));
}

TEST(TreeModel, HeaderItemAnswersItsLabelsForEveryRoleAndRefusesEdits)
{
    HeaderTreeItem header({ "Name", "Size" });
    EXPECT_EQ(header.columnCount(), 2);
    for (int role : { int(Qt::DisplayRole), int(Qt::EditRole), int(Qt::ToolTipRole) })
        EXPECT_EQ(header.data(1, role), QVariant("Size")) << role;
    EXPECT_FALSE(header.data(-1, Qt::DisplayRole).isValid());
    EXPECT_FALSE(header.data(2, Qt::DisplayRole).isValid());
    EXPECT_FALSE(header.setData("Other", 0, Qt::EditRole));
    EXPECT_EQ(header.labels(), QStringList({ "Name", "Size" }));
    // A header without labels has the same id, which the static itemTypeId() gives without needing
    // an item.
    EXPECT_EQ(header.typeId(), HeaderTreeItem({}).typeId());
    EXPECT_EQ(header.typeId(), HeaderTreeItem::itemTypeId());
}

TEST(TreeModel, ItemClassesHaveTypeIdsOfTheirOwn)
{
    TextItem a("a"), b("b");
    OtherItem other;
    EXPECT_EQ(a.typeId(), b.typeId());
    EXPECT_NE(a.typeId(), other.typeId());
    EXPECT_NE(a.typeId(), HeaderTreeItem::itemTypeId());
    EXPECT_FALSE(a.isExpanded());
    // 33 is 1 for selectable plus 32 for enabled, the flags of an item that overrides nothing.
    EXPECT_EQ(other.flags(), Qt::ItemFlags(33));
    EXPECT_EQ(other.columnCount(), 1);
}
