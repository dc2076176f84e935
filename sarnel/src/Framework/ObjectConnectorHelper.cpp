/*
 * Replays a stored list of string-based connections onto whichever object is the current sender,
 * after undoing them on the previous one.
 */
#include "ObjectConnectorHelper.h"

ObjectConnectorHelper::ObjectConnectorHelper(QObject* parent)
    : QObject(parent)
{
}

void ObjectConnectorHelper::addConnection(const char* signal, QObject* receiver, const char* slot)
{
    mConnections.append({ QByteArray(signal), receiver, QByteArray(slot) });
}

void ObjectConnectorHelper::setSender(QObject* sender)
{
    if (sender == mSender)
        return;
    if (mSender) {
        // Also drops the destroyed hook, so the old sender's later death cannot clear the new one.
        disconnect(mSender, nullptr, this, nullptr);
        for (const Connection& connection : qAsConst(mConnections)) {
            if (connection.receiver)
                disconnect(
                    mSender, connection.signal.constData(), connection.receiver, connection.slot.constData());
        }
    }
    mSender = sender;
    if (!mSender)
        return;
    connect(mSender, &QObject::destroyed, this, &ObjectConnectorHelper::clearSender);
    for (const Connection& connection : qAsConst(mConnections)) {
        // A receiver destroyed since it was registered reads as null through its QPointer and is
        // skipped.
        if (connection.receiver)
            connect(mSender, connection.signal.constData(), connection.receiver, connection.slot.constData());
    }
}

void ObjectConnectorHelper::clearSender()
{
    mSender = nullptr;
}
