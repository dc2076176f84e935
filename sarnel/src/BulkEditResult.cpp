/*
 * Runs a list of candidates through the matcher and announces the answer when it differs. The
 * candidates are set directly or follow another result, so results can be chained.
 */
#include "BulkEditResult.h"

#include "EmptyMatcher.h"
#include "Matcher.h"

BulkEditResult::BulkEditResult(Matcher* matcher, ManagedObject* object, QObject* parent)
    : QObject(parent)
    , mMatcher(matcher)
    , mObject(object)
{
}

BulkEditResult::~BulkEditResult()
{
    delete mMatcher;
}

BulkEditResultPointer BulkEditResult::nullResult()
{
    // The static pointer keeps one reference, so callers can recognise this result by its address.
    static const BulkEditResultPointer result(new BulkEditResult(new EmptyMatcher, nullptr));
    return result;
}

void BulkEditResult::setInput(const QList<ManagedObject*>& input)
{
    mInput = input;
    setEquivalentObjects(mMatcher ? mMatcher->match(input) : QList<ManagedObject*>());
}

void BulkEditResult::update()
{
    setInput(mInput);
}

void BulkEditResult::setInputResult(const BulkEditResultPointer& result)
{
    // Otherwise the former input would go on triggering updates.
    if (BulkEditResultPointer previous = mInputResult.toStrongRef())
        disconnect(previous.data(), nullptr, this, nullptr);
    // Held weakly, so following a result doesn't keep it alive.
    mInputResult = result;
    if (result) {
        connect(result.data(), &BulkEditResult::equivalentObjectsChanged, this,
            &BulkEditResult::updateEquivalentObjectsUsingInput);
    }
    updateEquivalentObjectsUsingInput();
}

void BulkEditResult::updateEquivalentObjectsUsingInput()
{
    const BulkEditResultPointer input = mInputResult.toStrongRef();
    setInput(input ? input->equivalentObjects() : QList<ManagedObject*>());
}

void BulkEditResult::setEquivalentObjects(const QList<ManagedObject*>& objects)
{
    // Order counts: the same objects in another order are a change.
    if (objects == mEquivalentObjects)
        return;
    // Emitted while the old list is still readable, which the reverse lookup relies on.
    emit equivalentObjectsChanging();
    mEquivalentObjects = objects;
    emit equivalentObjectsChanged();
}
