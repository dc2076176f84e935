/*
 * Holds a list of named descriptors that it owns, finds one by name and adds them to an object in
 * list order.
 */
#include "OrderedDescriptorTable.h"

#include "AutomatableObject.h"
#include "Model/PropertyDescriptor.h"

OrderedDescriptorTable::OrderedDescriptorTable(std::vector<Entry> entries)
    : mEntries(std::move(entries))
{
}

OrderedDescriptorTable::~OrderedDescriptorTable()
{
    // The pointers are owned outright, so the same descriptor must not be listed twice.
    for (const Entry& entry : mEntries)
        delete entry.second;
}

PropertyDescriptor* OrderedDescriptorTable::descriptor(const QByteArray& name) const
{
    for (const Entry& entry : mEntries) {
        if (entry.first == name)
            return entry.second;
    }
    return nullptr;
}

void OrderedDescriptorTable::registerWith(AutomatableObject* object) const
{
    for (const Entry& entry : mEntries)
        object->addDescriptor(entry.first, entry.second);
}
