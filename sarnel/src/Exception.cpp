/*
 * Keeps the message's UTF-8 bytes as a member, so what()'s pointer outlives the call.
 */
#include "Exception.h"

Exception::Exception(const QString& message)
    : mMessage(message)
    , mUtf8(message.toUtf8())
{
}

const char* Exception::what() const noexcept
{
    return mUtf8.constData();
}
