/*
 * Hands out one placeholder per id from a table whose retaining pointers keep the placeholders
 * alive.
 */
#include "ManagedObjectPlaceholderProvider.h"

#include "ManagedObjectPlaceholder.h"

ManagedObjectPlaceholderProvider::ManagedObjectPlaceholderProvider() = default;

ManagedObjectPlaceholderProvider::~ManagedObjectPlaceholderProvider() = default;

ManagedObjectPlaceholder* ManagedObjectPlaceholderProvider::placeholderFor(const QUuid& id)
{
    // The cast holds because this method makes the only insertions, and it inserts nothing but
    // placeholders.
    if (const ManagedObjectPtr* found = mPlaceholders.valueAt(id))
        return static_cast<ManagedObjectPlaceholder*>(found->data());
    auto* placeholder = new ManagedObjectPlaceholder;
    // Retained before initialize() runs; once this local goes, the reference in the table keeps
    // the object alive.
    ManagedObjectPtr held(placeholder);
    placeholder->initialize(nullptr, id, 0);
    mPlaceholders.insert(id, held);
    return placeholder;
}

ManagedObjectPtr ManagedObjectPlaceholderProvider::takePlaceholder(const QUuid& id)
{
    // A later placeholderFor() with this id makes a new placeholder.
    return mPlaceholders.take(id);
}

QSet<ManagedObject*> ManagedObjectPlaceholderProvider::unresolvedPlaceholders() const
{
    QSet<ManagedObject*> result;
    mPlaceholders.forEachValue([&result](const ManagedObjectPtr& entry) {
        auto* placeholder = static_cast<ManagedObjectPlaceholder*>(entry.data());
        // The set holds plain pointers, which retain nothing.
        if (!placeholder->resolvedObject())
            result.insert(placeholder);
    });
    return result;
}
