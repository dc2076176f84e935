#pragma once

#include <QVariant>

class TreeModel;
struct TreeModelNode;

// The content of one row of a TreeModel: what the row shows for each column and role, what it
// takes when edited and its flags. Every item class takes one type id from
// TreeModel::nextItemId the first time one of its items is made, so callers tell item kinds
// apart by comparing ids instead of casting.
class TreeItem
{
public:
    explicit TreeItem(int typeId);
    virtual ~TreeItem();
    TreeItem(const TreeItem&) = delete;
    TreeItem& operator=(const TreeItem&) = delete;

    int typeId() const { return mTypeId; }
    // The model node that holds the item; null until the item is placed in a model.
    TreeModelNode* node() const { return mNode; }
    void setNode(TreeModelNode* node) { mNode = node; }
    // The row's last known expanded state in the tree view.
    bool isExpanded() const { return mExpanded; }
    void setExpanded(bool expanded) { mExpanded = expanded; }

    virtual int columnCount() const { return 1; }
    virtual QVariant data(int column, int role) const = 0;
    virtual bool setData(const QVariant& value, int column, int role) = 0;
    virtual Qt::ItemFlags flags() const;

    // Makes the model repaint the item's row; nothing while the item is in no model.
    void emitDataChanged();

private:
    int mTypeId;
    TreeModelNode* mNode = nullptr;
    bool mExpanded = false;
};
