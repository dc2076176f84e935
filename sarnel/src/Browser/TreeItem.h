#pragma once

#include <QList>
#include <QVariant>

struct TreeModelNode;

// The small polymorphic object that a node of a tree model holds. Every item class takes one
// type id from the model's process-wide counter the first time one of its items is made.
class TreeItem
{
public:
    explicit TreeItem(int typeId);
    virtual ~TreeItem();

    int typeId() const { return mTypeId; }
    TreeModelNode* node() const { return mNode; }
    void setNode(TreeModelNode* node) { mNode = node; }
    bool flag() const { return mFlag; }
    void setFlag(bool flag) { mFlag = flag; }

    virtual int columnCount() const = 0;
    virtual QVariant data(int column, int role) const = 0;
    virtual bool setData(const QVariant& value, int column, int role);
    virtual Qt::ItemFlags flags() const;

private:
    int mTypeId;
    TreeModelNode* mNode = nullptr;
    bool mFlag = false;
};

// The root item of a tree model made with column headers: one value per column, for every role.
class HeaderTreeItem : public TreeItem
{
public:
    explicit HeaderTreeItem(const QList<QVariant>& values);

    static int itemTypeId();
    const QList<QVariant>& values() const { return mValues; }

    int columnCount() const override;
    QVariant data(int column, int role) const override;
    // The header values never change.
    bool setData(const QVariant& value, int column, int role) override;

private:
    QList<QVariant> mValues;
};

// A node of a tree model: the item it holds (or none) and its children.
struct TreeModelNode
{
    TreeModelNode* parent = nullptr;
    QList<TreeModelNode*> children;
    TreeItem* item = nullptr;

    ~TreeModelNode()
    {
        qDeleteAll(children);
        delete item;
    }
};
