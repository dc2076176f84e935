#include "ManagedObjectPlaceholderProvider.h"

#include "ManagedObjectPlaceholder.h"

ManagedObjectPlaceholderProvider::ManagedObjectPlaceholderProvider() = default;

ManagedObjectPlaceholderProvider::~ManagedObjectPlaceholderProvider() = default;

ManagedObjectPlaceholder* ManagedObjectPlaceholderProvider::placeholderFor(const QUuid& id)
{
    auto it = mPlaceholders.find(id);
    if (it == mPlaceholders.end()) {
        auto* placeholder = new ManagedObjectPlaceholder;
        ManagedObjectPtr held(placeholder);
        placeholder->initialize(nullptr, id, 0);
        it = mPlaceholders.insert(id, held);
    }
    return static_cast<ManagedObjectPlaceholder*>(it.value().data());
}

ManagedObjectPtr ManagedObjectPlaceholderProvider::takePlaceholder(const QUuid& id)
{
    return mPlaceholders.take(id);
}

QSet<ManagedObject*> ManagedObjectPlaceholderProvider::unresolvedPlaceholders() const
{
    QSet<ManagedObject*> result;
    for (const ManagedObjectPtr& entry : mPlaceholders) {
        auto* placeholder = static_cast<ManagedObjectPlaceholder*>(entry.data());
        if (!placeholder->resolvedObject())
            result.insert(placeholder);
    }
    return result;
}
