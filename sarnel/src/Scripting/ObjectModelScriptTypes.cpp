/*
 * Guards the native methods of script wrappers: it tests the receiver first, then the argument
 * count, and on failure leaves a script error in the context, so the caller can simply return.
 */
#include "Scripting/ObjectModelScriptTypes.h"

#include <QScriptContext>

bool checkScriptCall(QScriptContext* context, bool validThis, const char* method, const QStringList& argumentNames)
{
    if (!validThis) {
        context->throwError(QStringLiteral("%1 called from an invalid context.").arg(QLatin1String(method)));
        return false;
    }
    // For the single name "searchContext (optional)" required stays 0, so zero or one argument
    // passes and two throw.
    int required = 0;
    for (const QString& name : argumentNames)
        required += name.endsWith(QLatin1String("(optional)")) ? 0 : 1;
    const int given = context->argumentCount();
    if (given < required || given > argumentNames.size()) {
        context->throwError(QStringLiteral("%1 expects %2 arguments: %3.")
                                .arg(QLatin1String(method))
                                .arg(argumentNames.size())
                                .arg(argumentNames.join(QStringLiteral(", "))));
        return false;
    }
    return true;
}
