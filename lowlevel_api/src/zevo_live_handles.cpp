#include "zevo_live_handles.h"

#include <mutex>
#include <unordered_set>

namespace Zevo {

namespace LiveHandles {

namespace {

struct Set
{
    std::mutex mutex;
    std::unordered_set<const void*> objects;
};

Set& live()
{
    // Never destroyed: objects may be freed by static teardown after this unit's statics.
    static Set* set = new Set;
    return *set;
}

} // namespace

void add(const void* object)
{
    Set& set = live();
    std::lock_guard<std::mutex> hold(set.mutex);
    set.objects.insert(object);
}

void remove(const void* object)
{
    Set& set = live();
    std::lock_guard<std::mutex> hold(set.mutex);
    set.objects.erase(object);
}

bool contains(const void* object)
{
    Set& set = live();
    std::lock_guard<std::mutex> hold(set.mutex);
    return set.objects.count(object) != 0;
}

} // namespace LiveHandles

} // namespace Zevo
