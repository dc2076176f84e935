// An event's user properties through handles: named float and string values kept in name order. A name or
// value that the runtime string refuses is reported; nobody is told of a value that was not stored.
#include "zevo_eventmodel.h"
#include "zevo_idlist.h"
#include "zevo_modelhandle.h"

namespace Zevo {

namespace {

/// The byte-wise compare of names with bytes as signed 8-bit characters.
int compareNames(const char* a, const char* b)
{
    for (;; a++, b++) {
        const signed char ca = (signed char)*a;
        const signed char cb = (signed char)*b;
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

/// The record named `name`, or null with `*before` set to the node the new record goes in front of.
template <typename R> R* findProperty(LinkedListNode& list, const char* name, LinkedListNode** before)
{
    for (LinkedListNode* n = list.getNext(); n != &list; n = n->getNext()) {
        R* record = static_cast<R*>(n->getData());
        const int c = compareNames(record->name.c_str(), name);
        if (c == 0)
            return record;
        if (c > 0) {
            *before = n;
            return nullptr;
        }
    }
    *before = &list;
    return nullptr;
}

template <typename R> void freeRecord(R* record)
{
    record->~R();
    ZEVO_Memory_Free(record);
}

/// Removes the record named `name`: 0 without notification when there is none.
template <typename R, typename N>
ZEVO_RESULT removeProperty(EventModel* m, LinkedListNode& list, const char* name, N notify)
{
    LinkedListNode* before = nullptr;
    R* record = findProperty<R>(list, name, &before);
    if (!record)
        return ZEVO_OK;
    freeRecord(record);
    return notify();
}

} // namespace

ZEVO_RESULT EventUserPropertyFloatListHandle::set(const char* name, float value)
{
    EventModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(name != 0, "name != 0", ZEVO_ERR_INVALID_PARAM);
    LinkedListNode* before = nullptr;
    UserPropertyFloat* record = findProperty<UserPropertyFloat>(m->mUserPropertiesFloat, name, &before);
    if (record) {
        record->value = value;
    } else {
        record = allocModel<UserPropertyFloat>(ZEVO_SRC, __LINE__);
        ZEVO_HANDLE_CHECK(record != 0, "_memory", ZEVO_ERR_MEMORY);
        ZEVO_RESULT result = record->name.assign(name);
        if (result != ZEVO_OK) {
            freeRecord(record);
            return ZEVO_TRACE(result);
        }
        record->value = value;
        before->addBefore(&record->mNode);
    }
    ZEVO_CHECK_RESULT(m->mEventObservers.notify(
        Functor::call(&EventModelObserver::onSetUserPropertyFloat)(m, record->name.c_str(), value)));
    return ZEVO_OK;
}

ZEVO_RESULT EventUserPropertyFloatListHandle::remove(const char* name)
{
    ZEVO_HANDLE_CHECK(name != 0, "name != 0", ZEVO_ERR_INVALID_PARAM);
    EventModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    return removeProperty<UserPropertyFloat>(m, m->mUserPropertiesFloat, name, [&]() {
        ZEVO_CHECK_RESULT(m->mEventObservers.notify(Functor::call(&EventModelObserver::onRemoveUserPropertyFloat)(m, name)));
        return ZEVO_OK;
    });
}

ZEVO_RESULT EventUserPropertyStringListHandle::set(const char* name, const char* value)
{
    EventModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    ZEVO_HANDLE_CHECK(name != 0, "name != 0", ZEVO_ERR_INVALID_PARAM);
    if (!value) {
        ZEVO_ASSERT_FAILED("str");
        value = "";
    }
    // The observers get their own copy of the value; made first, so a refused value changes nothing.
    RuntimeString copy;
    ZEVO_CHECK_RESULT(copy.assign(value));
    LinkedListNode* before = nullptr;
    UserPropertyString* record = findProperty<UserPropertyString>(m->mUserPropertiesString, name, &before);
    if (record) {
        ZEVO_CHECK_RESULT(record->value.assign(value));
    } else {
        record = allocModel<UserPropertyString>(ZEVO_SRC, __LINE__);
        ZEVO_HANDLE_CHECK(record != 0, "_memory", ZEVO_ERR_MEMORY);
        ZEVO_RESULT result = record->name.assign(name);
        if (result == ZEVO_OK)
            result = record->value.assign(value);
        if (result != ZEVO_OK) {
            freeRecord(record);
            return ZEVO_TRACE(result);
        }
        before->addBefore(&record->mNode);
    }
    ZEVO_CHECK_RESULT(m->mEventObservers.notify(Functor::call(&EventModelObserver::onSetUserPropertyString)(
        m, record->name.c_str(), (const RuntimeString*)&copy)));
    return ZEVO_OK;
}

ZEVO_RESULT EventUserPropertyStringListHandle::remove(const char* name)
{
    ZEVO_HANDLE_CHECK(name != 0, "name != 0", ZEVO_ERR_INVALID_PARAM);
    EventModel* m = model();
    ZEVO_HANDLE_CHECK(m != 0, "m != 0", ZEVO_ERR_INVALID_HANDLE);
    return removeProperty<UserPropertyString>(m, m->mUserPropertiesString, name, [&]() {
        ZEVO_CHECK_RESULT(m->mEventObservers.notify(Functor::call(&EventModelObserver::onRemoveUserPropertyString)(m, name)));
        return ZEVO_OK;
    });
}

} // namespace Zevo
