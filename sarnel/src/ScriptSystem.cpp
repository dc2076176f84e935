/*
 * Builds a script engine for one environment and runs script files in it. reloadScripts replaces
 * the engine, evaluates the prelude, sets up the global `sarnel` object and ends in the virtual
 * createScriptables, where a subclass creates its script objects and loads its files. Script files
 * pass through loadFile, which turns a syntax mistake into a pending script exception;
 * evaluateFile reports and clears that exception, while require leaves it to the calling script.
 * The module cache and the two kept script values belong to the current engine, so they are
 * emptied before it is deleted. The lock is taken again in nested calls, which works because the
 * mutex is recursive.
 */
#include "ScriptSystem.h"

#include "ScriptInput.h"

#include "ExtendedMessageBox.h"
#include "FileSystem.h"
#include "Framework/UserDataPath.h"
#include "ManagedObjectDataSet.h"
#include "ScriptInput.h"
#include "ScriptServer.h"
#include "Scripting/InternalScriptable.h"
#include "Scripting/ManagedObjectScriptPrototype.h"
#include "Scripting/ScriptConversions.h"
#include "Scripting/ScriptEngineLocker.h"
#include "Scripting/SourceControlScriptable.h"
#include "Model/WorkspacePlugins.h"
#include "Scripting/PluginsScriptable.h"
#include "Scripting/ProjectScriptable.h"
#include "Scripting/SystemScriptable.h"
#include "Scripting/UserInterfaceScriptable.h"
#include "Scripting/WindowScriptable.h"
#include "VersionInfo.h"
#include "Workspace/MenuBarScriptable.h"

#include <QCoreApplication>
#include <QFile>
#include <QScriptEngine>
#include <QTextStream>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <langinfo.h>

// Stands outside any namespace because Q_INIT_RESOURCE cannot be used inside one.
static void initScriptResources()
{
    // The prelude lives in a static library, whose resources register only when asked.
    Q_INIT_RESOURCE(Scripts);
}

ScriptSystem::ScriptSystem(ManagedObjectDataSet* owner, QObject* parent)
    : QObject(parent)
    , mOwner(owner)
{
    // A static's initialiser runs once per process, so environments created after the first
    // register nothing again.
    static const bool registered = (initScriptResources(), true);
    Q_UNUSED(registered);
}

ScriptSystem::~ScriptSystem()
{
    // The locker ends with this body, before the members, the mutex among them, are destroyed.
    ScriptEngineLocker locker(this);
    // The script objects go with the engine, before the values that still refer to it.
    mModuleCache.clear();
    mRootObject = QScriptValue();
    mPreludeObject = QScriptValue();
    delete mEngine;
    mEngine = nullptr;
}

// Needs an engine: reloadScripts calls it only after creating one. An exception the text throws
// stays pending in the engine.
QScriptValue ScriptSystem::evaluateExpression(const QString& text)
{
    return mEngine->evaluate(text, QString(), 1);
}

namespace {

// Date's toLocaleString, toLocaleDateString and toLocaleTimeString as the engine's own give them (the
// C library's pattern for the user's locale, a four-digit year), but read in the locale's characters:
// the engine takes strftime's bytes for Latin-1, so that a Japanese or Russian date came out garbled.
QScriptValue localeDateText(QScriptContext* context, QScriptEngine*, void* which)
{
    // The date arrives as `this`, since the function is installed on Date.prototype; called on
    // anything else it throws a TypeError.
    const QScriptValue date = context->thisObject();
    if (!date.isDate())
        return context->throwError(QScriptContext::TypeError, QStringLiteral("this is not a Date object."));
    const double milliseconds = date.toNumber();
    if (!std::isfinite(milliseconds))
        return QStringLiteral("Invalid Date");
    // Rounds down, not towards zero, so that times before 1970 land in the right second: -1500 ms
    // gives -2, where a bare cast would give -1.
    const std::time_t seconds = static_cast<std::time_t>(std::floor(milliseconds / 1000));
    std::tm local {};
    if (!localtime_r(&seconds, &local))
        return QStringLiteral("Invalid Date");
    // The pointer is no address but the nl_item itself, packed into the argument by reloadScripts;
    // it must never be dereferenced.
    const nl_item item = static_cast<nl_item>(reinterpret_cast<quintptr>(which));
    // Copied because the text nl_langinfo returns belongs to the C library, and because it is
    // edited below.
    QByteArray pattern(nl_langinfo(item));
    // No two-digit years, as the engine's own.
    const int year = pattern.indexOf('y');
    // Changes the first `y` only: "%d/%m/%y" becomes "%d/%m/%Y".
    if (year >= 0)
        pattern[year] = 'Y';
    // Wide characters through the C library's own character set, which the user's locale names.
    std::wstring widePattern(std::size_t(pattern.size()) + 1, L'\0');
    // A text never has more wide characters than bytes, so the buffer of size + 1 also holds the
    // terminator.
    const std::size_t converted = std::mbstowcs(&widePattern[0], pattern.constData(), widePattern.size());
    // The pattern is not valid in the C library's current character set: format its bytes as they
    // are and read the result as UTF-8.
    if (converted == std::size_t(-1)) {
        char bytes[256];
        const std::size_t length = std::strftime(bytes, sizeof bytes, pattern.constData(), &local);
        return QString::fromUtf8(bytes, int(length));
    }
    widePattern.resize(converted);
    wchar_t text[256];
    // Gives 0 when the text does not fit the buffer, and the date then comes out as an empty
    // string.
    const std::size_t length = std::wcsftime(text, sizeof text / sizeof text[0], widePattern.c_str(), &local);
    return QString::fromWCharArray(text, int(length));
}

} // namespace

// Any pointer taken from engine() earlier is dead after this. The first call cannot come from the
// constructor, where the virtual createScriptables would not reach the subclass.
void ScriptSystem::reloadScripts()
{
    // The engine never goes while it runs script (a console input serves the windows meanwhile):
    // the reload follows the end of the run.
    if (mEngine && mEngine->isEvaluating()) {
        // Tries again from the event loop, as often as needed. With `this` as context the pending
        // call is dropped if the environment is destroyed first.
        QTimer::singleShot(0, this, &ScriptSystem::reloadScripts);
        return;
    }
    ScriptEngineLocker locker(this);
    mModuleCache.clear();
    mRootObject = QScriptValue();
    mPreludeObject = QScriptValue();
    delete mEngine;
    mEngine = new QScriptEngine(this);

    // A new engine has a prototype of its own, so the replacements are installed at every reload.
    QScriptValue datePrototype
        = mEngine->globalObject().property(QStringLiteral("Date")).property(QStringLiteral("prototype"));
    const struct
    {
        const char* name;
        nl_item pattern;
    } localeTexts[]
        = { { "toLocaleString", D_T_FMT }, { "toLocaleDateString", D_FMT }, { "toLocaleTimeString", T_FMT } };
    for (const auto& text : localeTexts)
        datePrototype.setProperty(QString::fromLatin1(text.name),
            mEngine->newFunction(localeDateText, reinterpret_cast<void*>(quintptr(text.pattern))),
            QScriptValue::SkipInEnumeration);
    // Evaluated without a pushed context, unlike the files evaluateFile runs, so the prelude's
    // declarations become globals.
    loadFile(QStringLiteral(":/Scripts/api.js"));
    reportUncaughtException(tr("while initialising the JavaScript interface"));

    // The values are set through the engine, never written into script text, so that no
    // character of a path or version can change what the script does.
    mRootObject = mEngine->newObject();
    const VersionInfo version = versionInfo();
    QScriptValue versionObject = mEngine->newObject();
    // A factory whose result is a function that returns the given text. Used as toString, it makes
    // `"" + sarnel.version` give the display text.
    QScriptValue constant = evaluateExpression(QStringLiteral("(function(text) { return function() { return text; }; })"));
    versionObject.setProperty(QStringLiteral("toString"), constant.call(QScriptValue(), QScriptValueList { QScriptValue(version.displayText) }));
    versionObject.setProperty(QStringLiteral("productVersion"), version.productVersion);
    versionObject.setProperty(QStringLiteral("majorVersion"), version.majorVersion);
    versionObject.setProperty(QStringLiteral("minorVersion"), version.minorVersion);
    versionObject.setProperty(QStringLiteral("changelist"), version.changelist);
    mRootObject.setProperty(QStringLiteral("version"), versionObject);
    QScriptValue os = mEngine->newObject();
    os.setProperty(QStringLiteral("platform"), QStringLiteral("linux"));
    mRootObject.setProperty(QStringLiteral("os"), os);
    QScriptValue application = mEngine->newObject();
    application.setProperty(QStringLiteral("filePath"), QCoreApplication::applicationFilePath());
    mRootObject.setProperty(QStringLiteral("application"), application);

    // Must be fetched before the global name is rebound below; afterwards `sarnel` means
    // mRootObject.
    mPreludeObject = mEngine->globalObject().property(QStringLiteral("sarnel"));
    copyScriptProperties(mPreludeObject, mRootObject);
    mEngine->globalObject().setProperty(QStringLiteral("sarnel"), mRootObject);

    installObjectModelPrototypes(mEngine);
    createScriptables();
    // Emitted while the lock is still held and after the environment's own files have run.
    emit scriptsReloaded();
}

QList<QDir> ScriptSystem::scriptFolders() const
{
    // loadScripts walks the folders in this order. The project's folder is left out when there is
    // no data set or it has no file system.
    QList<QDir> folders;
    if (mOwner && mOwner->fileSystem())
        folders.append(QDir(mOwner->fileSystem()->sourceDirectory().filePath(QStringLiteral("Scripts"))));
    folders.append(QDir(userDataPath(QStringLiteral("Scripts"))));
    folders.append(QDir(QDir(applicationDirectory()).filePath(QStringLiteral("Scripts"))));
    return folders;
}

namespace {

int gFolderScriptBoundMs = 10000;
// How often a bounded script lets the bound's timer fire.
constexpr int BoundCheckMs = 50;

} // namespace

int ScriptSystem::folderScriptBoundMs()
{
    return gFolderScriptBoundMs;
}

void ScriptSystem::setFolderScriptBoundMs(int milliseconds)
{
    gFolderScriptBoundMs = milliseconds;
}

bool ScriptSystem::evaluateFolderScript(const QString& path)
{
    ScriptEngineLocker locker(this);
    if (!mEngine)
        return true;
    QScriptEngine* engine = mEngine;
    bool stopped = false;
    QTimer bound;
    bound.setSingleShot(true);
    // The timer can only fire during the script because the engine is told below to process events
    // while it evaluates. `stopped` is captured by reference, which holds because the timer is
    // declared after it and so destroyed before it.
    connect(&bound, &QTimer::timeout, this, [engine, &stopped] {
        if (engine->isEvaluating()) {
            stopped = true;
            engine->abortEvaluation();
        }
    });
    bound.start(gFolderScriptBoundMs);
    engine->setProcessEventsInterval(BoundCheckMs);
    const bool ended = evaluateFile(path);
    // -1 turns event processing during evaluation off again.
    engine->setProcessEventsInterval(-1);
    bound.stop();
    // Aborting leaves no exception by itself, so evaluateFile may have returned true for a stopped
    // script; the flag decides.
    if (!stopped)
        return ended;
    // The bound is shown in seconds with up to three digits: 10000 gives "10", 2500 gives "2.5".
    ExtendedMessageBox::warning(nullptr, tr("Script Load Error"),
        tr("The script \"%1\" did not end within %2 seconds and was stopped.")
            .arg(path)
            .arg(gFolderScriptBoundMs / 1000.0, 0, 'g', 3),
        QMessageBox::Ok, QMessageBox::NoButton);
    return false;
}

void ScriptSystem::loadScripts(const QList<QDir>& folders, const QString& suffix)
{
    if (!mRunsFolderScripts)
        return;
    for (const QDir& folder : folders) {
        if (!folder.exists())
            continue;
        // The name filter ignores letter case; the suffix check below does not.
        const QFileInfoList files = folder.entryInfoList({ QStringLiteral("*.") + suffix },
            QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo& file : files) {
            // The complete suffix starts at the first dot: "tool.sc.js" has "sc.js" and is passed
            // over when the suffix is "js". A script that fails does not keep the next one from
            // running.
            if (file.completeSuffix() == suffix)
                evaluateFolderScript(file.absoluteFilePath());
        }
    }
}

bool ScriptSystem::evaluateFile(const QString& path)
{
    ScriptEngineLocker locker(this);
    if (!mEngine)
        return true;
    // Each file runs as a function body: its declarations stay its own.
    mEngine->pushContext();
    loadFile(path);
    const bool reported = reportUncaughtException(tr("while loading \"%1\"").arg(path));
    mEngine->popContext();
    return !reported;
}

// True means only that the file was opened: a syntax mistake or an exception thrown by the script
// is left pending for the caller to look up.
bool ScriptSystem::loadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QTextStream stream(&file);
    const QString text = stream.readAll();
    // Saved because require() nests loads: when a.js requires b.js, the path is b.js meanwhile and
    // a.js again afterwards, so later relative paths in a.js still resolve against its own folder.
    const QString previousPath = mCurrentScriptPath;
    mCurrentScriptPath = path;
    const QScriptSyntaxCheckResult check = QScriptEngine::checkSyntax(text);
    // The checker takes an open regular expression literal for text that goes on, with no position.
    const QString literalError = scriptSyntaxError(text);
    if (check.state() == QScriptSyntaxCheckResult::Valid && literalError.isNull()) {
        mEngine->evaluate(text, path, 1);
    } else if (check.errorLineNumber() < 1 && !literalError.isNull()) {
        // Reached when the checker has no line to name. The thirteen characters of "SyntaxError: "
        // are cut off because the thrown error is already of that type.
        mEngine->currentContext()->throwError(QScriptContext::SyntaxError,
            QStringLiteral("\r\n\"%1\":\r\n%2").arg(path, literalError.mid(int(qstrlen("SyntaxError: ")))));
    } else {
        mEngine->currentContext()->throwError(QScriptContext::SyntaxError,
            QStringLiteral("\r\n\"%1\":\r\n%2 at line %3, column %4.")
                .arg(path, check.errorMessage())
                .arg(check.errorLineNumber())
                .arg(check.errorColumnNumber()));
    }
    mCurrentScriptPath = previousPath;
    return true;
}

bool ScriptSystem::reportUncaughtException(const QString& context)
{
    if (!mEngine || !mEngine->hasUncaughtException())
        return false;
    const QStringList backtrace = mEngine->uncaughtExceptionBacktrace();
    const QString text = tr("An error occured %1:\r\n\r\n%2%3")
                             .arg(context, mEngine->uncaughtException().toString(),
                                 backtrace.isEmpty() ? QString()
                                                     : QStringLiteral("\r\n\r\n") + backtrace.join(QStringLiteral("\r\n")));
    // Cleared only after the message and backtrace were read from it, and before the message box
    // opens, so that whatever runs meanwhile does not meet the old exception.
    mEngine->clearExceptions();
    ExtendedMessageBox::warning(nullptr, tr("Script Load Error"), text, QMessageBox::Ok, QMessageBox::NoButton);
    return true;
}

QScriptValue ScriptSystem::require(const QString& path)
{
    ScriptEngineLocker locker(this);
    if (!mEngine)
        return QScriptValue();
    // Taken before the module's context is pushed, so that errors are thrown into the calling
    // script.
    QScriptContext* caller = mEngine->currentContext();
    QString resolved = path;
    if (QDir::isRelativePath(path)) {
        if (mCurrentScriptPath.isEmpty()) {
            caller->throwError(tr("require() relative paths is only allowed when reading a script!"));
            return QScriptValue(QScriptValue::UndefinedValue);
        }
        resolved = QFileInfo(mCurrentScriptPath).dir().filePath(path);
    }
    const QFileInfo info(resolved);
    // The canonical path resolves links and "..", so different spellings of one file share a cache
    // entry. It is empty when the file does not exist.
    const QString key = info.canonicalFilePath();
    const QScriptValue global = mEngine->globalObject();
    const auto cached = mModuleCache.constFind(key);
    if (cached != mModuleCache.constEnd()) {
        // The global object marks a module whose load has not finished. If a.js requires b.js and
        // b.js requires a.js, the second request for a.js finds the marker here.
        if (cached.value().strictlyEquals(global)) {
            caller->throwError(tr("Require() loop detected: %1 ends up requiring itself!").arg(key));
            return QScriptValue(QScriptValue::UndefinedValue);
        }
        return cached.value();
    }

    QScriptValue exports = mEngine->newObject();
    QScriptValue module = mEngine->newObject();
    module.setProperty(QStringLiteral("exports"), exports);
    module.setProperty(QStringLiteral("filename"), key);
    module.setProperty(QStringLiteral("basename"), info.completeBaseName());
    module.setProperty(QStringLiteral("importedAs"), path);
    QScriptContext* context = mEngine->pushContext();
    // As variables of the pushed context, `module` and `exports` are visible to the file's
    // top-level code without becoming globals.
    context->activationObject().setProperty(QStringLiteral("module"), module);
    context->activationObject().setProperty(QStringLiteral("exports"), exports);
    // Has to be in the cache before the file runs, or a loop of modules would recurse without end.
    mModuleCache.insert(key, global);
    const bool opened = !key.isEmpty() && loadFile(key);
    // An exception the module threw stays pending for the caller.
    const QScriptValue pending = mEngine->hasUncaughtException() ? mEngine->uncaughtException() : QScriptValue();
    mEngine->popContext();
    if (pending.isValid() && !mEngine->hasUncaughtException())
        caller->throwValue(pending);

    // Taking the marker out lets a later attempt look for the file again instead of reporting a
    // loop.
    if (!opened) {
        mModuleCache.remove(key);
        caller->throwError(tr("Script module not found: %1").arg(path));
        return QScriptValue(QScriptValue::UndefinedValue);
    }
    // Read back from the module because a script may assign a new object to `module.exports`.
    QScriptValue result = module.property(QStringLiteral("exports"));
    // The global object is refused as a result because in the cache it would pass for the marker
    // of an unfinished load.
    if (result.strictlyEquals(global)) {
        caller->throwError(tr("Exporting <global> from module %1 is prohibited.").arg(key));
        result = QScriptValue(QScriptValue::UndefinedValue);
    }
    mModuleCache.insert(key, result);
    return result;
}

void ScriptSystem::createScriptables()
{
}

// The script objects come before the files, whose top-level code may use them, and the server
// learns of the environment last, when its files have run.
void ExtendedScriptSystem::createScriptables()
{
    new InternalScriptable(engine());
    new MenuBarScriptable(engine());
    new UserInterfaceScriptable(engine());
    new SystemScriptable(engine());
    new ProjectScriptable(engine());
    new WindowScriptable(engine());
    loadScripts(scriptFolders(), QStringLiteral("js"));
    ScriptServer::instance()->addSystem(this);
}

// Loads names such as "provider.sc.js", which the main environment's "js" suffix does not match.
void SourceControlScriptSystem::createScriptables()
{
    new SourceControlScriptable(engine());
    new SystemScriptable(engine());
    loadScripts(scriptFolders(), QStringLiteral("sc.js"));
}

PluginScriptSystem::PluginScriptSystem(ManagedObjectDataSet* owner, WorkspacePlugins* plugins)
    : ScriptSystem(owner, plugins)
{
}

void PluginScriptSystem::createScriptables()
{
    // The parent is the WorkspacePlugins given to the constructor; with any other parent nothing
    // is created or loaded.
    auto* plugins = qobject_cast<WorkspacePlugins*>(parent());
    if (!plugins)
        return;
    // What the previous engine's scripts registered goes with it.
    plugins->clearPluginDescriptions();
    new PluginsScriptable(engine(), plugins);
    // Takes the files from the plug-ins instead of loadScripts, so setRunsFolderScripts has no
    // effect on them; the time bound still applies to each.
    for (const QString& path : plugins->pluginScriptFiles())
        evaluateFolderScript(path);
}
