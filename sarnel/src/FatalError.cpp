#include "FatalError.h"

#include <QString>

#include <cstdlib>

void fatalError(const QString& message)
{
    qFatal("%s", message.toLocal8Bit().constData());
    std::abort(); // qFatal does not return; keeps the compiler informed
}
