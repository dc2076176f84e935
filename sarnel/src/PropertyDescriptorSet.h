#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

#include <map>
#include <utility>

class PropertyAccessor;
class PropertyAccessorInterface;
class PropertyDescriptor;
class QObject;

// The standard store behind PropertyAccessorInterface: property names in the order they
// were first added ("name" gets a table entry only) and a descriptor per name. Embedded
// in automatable objects and in descriptors.
class PropertyDescriptorSet
{
public:
    // A class-wide table of descriptors, shared by every object of the class.
    using DescriptorTable = std::map<QByteArray, PropertyDescriptor*>;

    explicit PropertyDescriptorSet(QObject* owner = nullptr);

    QObject* owner() const { return mOwner; }
    void setOwner(QObject* owner) { mOwner = owner; }

    const QList<QByteArray>& descriptorNames() const { return mNames; }
    const QHash<QByteArray, PropertyDescriptor*>& descriptors() const { return mDescriptors; }

    void addDescriptor(const QByteArray& name, PropertyDescriptor* descriptor);
    PropertyDescriptor* descriptor(const QByteArray& name) const { return mDescriptors.value(name); }
    // The name under which the set holds the descriptor; empty when it holds it under none.
    QByteArray nameOf(const PropertyDescriptor* descriptor) const;
    PropertyAccessor* createPropertyAccessor(const QByteArray& name, QObject* parent) const;
    // Adds every entry through the owner's addDescriptor, in the table's key order.
    void addAll(const DescriptorTable& table);
    // Deletes the old descriptor of the name and adds the new one at the end of the list.
    void replace(const QByteArray& name, PropertyDescriptor* descriptor);
    // Removes the name and returns its descriptor without deleting it.
    PropertyDescriptor* take(const QByteArray& name);

    // A class-wide table that owns its descriptors. Kept in a function-local static, it frees
    // them when the program exits.
    class SharedTable
    {
    public:
        explicit SharedTable(DescriptorTable table)
            : mTable(std::move(table))
        {
        }
        ~SharedTable();
        SharedTable(const SharedTable&) = delete;
        SharedTable& operator=(const SharedTable&) = delete;

        const DescriptorTable& table() const { return mTable; }

    private:
        DescriptorTable mTable;
    };

private:
    struct SharedState;

    // The owner's virtual addDescriptor when it implements the interface, else ours.
    void addThroughOwner(const QByteArray& name, PropertyDescriptor* descriptor);
    PropertyAccessorInterface* ownerInterface() const;
    // The interface's addDescriptor, or ours when there is none.
    void addThrough(
        PropertyAccessorInterface* interface, const QByteArray& name, PropertyDescriptor* descriptor);

    QObject* mOwner;
    QList<QByteArray> mNames;
    QHash<QByteArray, PropertyDescriptor*> mDescriptors;
    // While the set holds class-wide descriptors only, added in an order seen before: the state
    // its lists are shared with. Null once the set has lists of its own.
    const SharedState* mShared;
};
