#pragma once

#include <QByteArray>

#include <utility>
#include <vector>

class AutomatableObject;
class PropertyDescriptor;

// A class-wide list of descriptors that every object of the class registers in the list's
// order (controls show them in that order). Kept in a function-local static, it frees its
// descriptors when the program exits.
class OrderedDescriptorTable
{
public:
    using Entry = std::pair<QByteArray, PropertyDescriptor*>;

    explicit OrderedDescriptorTable(std::vector<Entry> entries);
    ~OrderedDescriptorTable();
    OrderedDescriptorTable(const OrderedDescriptorTable&) = delete;
    OrderedDescriptorTable& operator=(const OrderedDescriptorTable&) = delete;

    const std::vector<Entry>& entries() const { return mEntries; }
    PropertyDescriptor* descriptor(const QByteArray& name) const;
    void registerWith(AutomatableObject* object) const;

private:
    std::vector<Entry> mEntries;
};
