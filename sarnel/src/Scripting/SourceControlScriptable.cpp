/*
 * Keeps the source-control providers that scripts register, keyed by name, and lets C++ code call
 * into them. Registration checks the provider once for the required functions and remembers which
 * script file it came from. Later calls look the provider up by name, convert arguments and result
 * between variants and script values, or build its settings panel. Each public method takes the
 * engine lock first, as the map and the script values in it are shared between threads.
 */
#include "Scripting/SourceControlScriptable.h"

#include "Scripting/ScriptConversions.h"
#include "Scripting/ScriptEngineLocker.h"
#include "Scripting/ScriptWidget.h"

#include <QRegularExpression>
#include <QScriptContext>
#include <QScriptEngine>
#include <QWidget>

namespace {

// What a provider object must implement, in the order registration tests them.
const char* const ProviderFunctions[] = { "fstat", "checkout", "rename", "remove", "revert", "lock", "unlock",
    "print", "pendingChanges", "syncPreview", "sync", "resolve", "identifyLocalChanges", "checkin", "findFiles",
    "setProjectRoot", "separator", "repositoryPathPrefix", "settingsUIDefinition", "deserializeSettings",
    "serializeSettings" };

// The script file of the innermost frame that names one.
QString callingFile(QScriptContext* context)
{
    // For a line such as "setup() at C:/tools/p4.js:12" the group captures "C:/tools/p4.js". It
    // backs off only to the last colon followed by digits, so the drive colon stays in the path. A
    // frame without a file has no such ending and is skipped.
    static const QRegularExpression frame(QStringLiteral("^.* at (.*):\\d+$"));
    const QStringList lines = context ? context->backtrace() : QStringList();
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = frame.match(line);
        if (match.hasMatch())
            return match.captured(1);
    }
    return QString();
}

} // namespace

SourceControlScriptable::SourceControlScriptable(QScriptEngine* engine, RemoteScriptSystem* remoteSystem)
    : Scriptable(QStringLiteral("sourceControl"), engine, remoteSystem)
{
}

QStringList SourceControlScriptable::providerNames() const
{
    // The locker takes a non-const object, while this getter changes nothing.
    ScriptEngineLocker locker(const_cast<SourceControlScriptable*>(this));
    return mProviders.keys();
}

bool SourceControlScriptable::registerProvider(const QString& name, const QScriptValue& provider)
{
    ScriptEngineLocker locker(this);
    if (name.isEmpty()) {
        throwScriptError(tr("sarnel.sourceControl.registerProvider expects name, providerObject."));
        return false;
    }
    // The first registration stays in force; the error names its file so that the script author
    // can find the clash.
    const auto existing = mProviders.constFind(name);
    if (existing != mProviders.constEnd()) {
        throwScriptError(tr("sarnel.sourceControl.registerProvider cannot register the same provider name twice. "
                            "A provider with the name has already been registered in %1.")
                             .arg(existing->file));
        return false;
    }
    bool complete = provider.isObject();
    for (const char* function : ProviderFunctions) {
        // For a value that is no object, property() gives an invalid value, which is no function,
        // so the loop needs no test of its own.
        if (!provider.property(QString::fromLatin1(function)).isFunction())
            complete = false;
    }
    if (!complete) {
        throwScriptError(tr("sarnel.sourceControl.registerProvider expects a providerObject that implements all "
                            "the functions defined in the documentation."));
        return false;
    }
    // The file has to be worked out now, because the calling context exists only during this call.
    // It stays empty when C++ registers the provider.
    mProviders.insert(name, Registration { callingFile(context()), provider });
    return true;
}

void SourceControlScriptable::setProviderStatus(const QString& name, const QString& status)
{
    ScriptEngineLocker locker(this);
    // Emitted with the lock held, so directly connected slots run inside it. The name is not
    // checked against the registered providers.
    emit providerStatusChanged(name, status);
}

QVariant SourceControlScriptable::callProviderFunction(const QString& provider, const QString& function,
    const QVariantList& arguments)
{
    ScriptEngineLocker locker(this);
    const auto found = mProviders.constFind(provider);
    if (found == mProviders.constEnd() || !locker.engine())
        return QVariant();
    // Copied out of the map before the call, since the script may register another provider while
    // it runs. The copy also serves as `this` for the function.
    QScriptValue object = found->provider;
    QScriptValue member = object.property(function);
    const QScriptValue result =
        member.isFunction() ? member.call(object, scriptArgumentsFromVariantList(locker.engine(), arguments)) : member;
    // The conversion happens before the locker is released, so the caller gets plain data and
    // needs no lock to use it.
    return result.toVariant();
}

QWidget* SourceControlScriptable::settingsWidget(const QString& provider)
{
    ScriptEngineLocker locker(this);
    const auto found = mProviders.constFind(provider);
    if (found == mProviders.constEnd())
        return nullptr;
    QScriptValue object = found->provider;
    // Registration has made sure that this member was a function. Should the script have replaced
    // it by something else since, call() gives an invalid value.
    const QScriptValue definition = object.property(QStringLiteral("settingsUIDefinition")).call(object);
    return ScriptWidget::widgetFromDefinition(definition);
}
