/*
 * Gives scripts logging, dialogs, child programs and files. Log calls go to the log and the script
 * server, and dialog calls answer with a value or with null. A program is either run to its end by
 * start, which returns its output, or handed out as a live ScriptProcess by startAsync; getFile
 * hands out a ScriptFile in the same way. Both objects have the engine as parent, which is how
 * they find the context to throw errors into, and both belong to the script's garbage collector.
 */
#include "Scripting/SystemScriptable.h"

#include "EmailSettings.h"
#include "ExtendedMessageBox.h"
#include "Framework/DurableFileDevice.h"
#include "Framework/CommandLineOutput.h"
#include "Framework/Log.h"
#include "ScriptServer.h"
#include "Scripting/ScriptConversions.h"
#include "Scripting/ScriptEngineLocker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QScriptContextInfo>
#include <QScriptEngine>

#include <climits>
#include <cstdio>

namespace {

// Hides what QFile, QProcess and their bases offer. A script sees just the members that ScriptFile
// and ScriptProcess declare themselves, which is why those repeat simple ones such as exists and
// kill.
constexpr QScriptEngine::QObjectWrapOptions HandedOutWrapping = QScriptEngine::ExcludeChildObjects |
    QScriptEngine::ExcludeSuperClassContents | QScriptEngine::ExcludeDeleteLater;

// Gives the free functions here the same translation context as SystemScriptable, since they have
// no QObject::tr.
QString tr(const char* text)
{
    return QCoreApplication::translate("SystemScriptable", text);
}

// Nobody answers a dialog on the command line: the text goes to the log instead.
bool logUnanswered(const QString& text)
{
    if (!isCommandLineMode())
        return false;
    writeLog(LogCategoryScripting, LogLevelWarning, tr("Script dialog not shown on the command line: %1").arg(text));
    return true;
}

// For objects that are not Scriptable and so have no context() of their own. The parent must be
// the engine; with another parent, or none, the text is dropped.
void throwInto(QObject* engineChild, const QString& text)
{
    auto* engine = qobject_cast<QScriptEngine*>(engineChild->parent());
    if (engine && engine->currentContext())
        engine->currentContext()->throwError(text);
}

QStringList argumentList(const QScriptValue& args)
{
    // ["-a", "b c"] becomes two arguments, one per element.
    if (args.isArray()) {
        QStringList list;
        for (const QScriptValue& value : scriptValuesFromArray(args))
            list.append(value.toString());
        return list;
    }
    // Tested before the string conversion, which would turn a missing value into an argument such
    // as "undefined".
    if (args.isUndefined() || args.isNull() || !args.isValid())
        return QStringList();
    // A single value stays one argument: "-a b" is not split at the space.
    return { args.toString() };
}

// Also starts the program. The directory and the channel mode must be set before that, as they
// take effect at the start. Options that are no object give invalid properties and so the
// defaults.
void prepareProcess(QProcess& process, const QString& program, const QScriptValue& options)
{
    const QScriptValue workingDir = options.property(QStringLiteral("workingDir"));
    if (workingDir.isValid() && !workingDir.isUndefined())
        process.setWorkingDirectory(workingDir.toString());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // The program is started directly, not through a shell, so wildcards and pipes in the
    // arguments are not interpreted.
    process.start(program, argumentList(options.property(QStringLiteral("args"))), QIODevice::ReadWrite);
}

} // namespace

SystemScriptable::SystemScriptable(QScriptEngine* engine, RemoteScriptSystem* remoteSystem)
    : Scriptable(QStringLiteral("system"), engine, remoteSystem)
{
}

QStringList SystemScriptable::backtrace()
{
    ScriptEngineLocker locker(this);
    QStringList frames;
    // The frame of this call itself is left out.
    for (QScriptContext* frame = context() ? context()->parentContext() : nullptr; frame; frame = frame->parentContext())
        frames.append(frame->toString());
    return frames;
}

namespace {

// A script run from the command line prints where the run's other output goes (already logged
// in the category Scripting).
void printToTerminal(const QString& text)
{
    if (!isCommandLineMode())
        return;
    std::puts(text.toUtf8().constData());
    // Flushed at once, because output to a pipe or file is buffered and would otherwise appear
    // late.
    std::fflush(stdout);
}

} // namespace

bool SystemScriptable::verbose(const QString& text)
{
    // Unlike the other three levels, verbose text is not printed to the terminal.
    writeLog(LogCategoryScripting, LogLevelVerbose, text);
    ScriptServer::instance()->printVerbose(text);
    return true;
}

bool SystemScriptable::print(const QString& text)
{
    writeLog(LogCategoryScripting, LogLevelInformation, text);
    ScriptServer::instance()->printLog(text);
    printToTerminal(text);
    return true;
}

bool SystemScriptable::warn(const QString& text)
{
    writeLog(LogCategoryScripting, LogLevelWarning, text);
    ScriptServer::instance()->printWarning(text);
    printToTerminal(QStringLiteral("Warning: %1").arg(text));
    return true;
}

bool SystemScriptable::error(const QString& text)
{
    writeLog(LogCategoryScripting, LogLevelError, text);
    ScriptServer::instance()->printError(text);
    printToTerminal(QStringLiteral("Error: %1").arg(text));
    return true;
}

bool SystemScriptable::message(const QString& text)
{
    ExtendedMessageBox::information(nullptr, tr("Script Message"), text, QMessageBox::Ok);
    return true;
}

bool SystemScriptable::question(const QString& text)
{
    ExtendedMessageBox box;
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(tr("Script Message"));
    box.setText(text);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Any answer other than Yes counts as false.
    return box.exec() == QMessageBox::Yes;
}

QScriptValue SystemScriptable::getText(const QString& text)
{
    return getText(text, QString());
}

QScriptValue SystemScriptable::getText(const QString& text, const QString& defaultText)
{
    ScriptEngineLocker locker(this);
    if (logUnanswered(text))
        return QScriptValue(QScriptValue::NullValue);
    bool ok = false;
    const QString entered = QInputDialog::getText(nullptr, tr("Script Message"), text, QLineEdit::Normal, defaultText, &ok);
    // Null means cancelled, while confirming an empty field gives an empty string, so scripts must
    // tell the two apart.
    return ok ? QScriptValue(entered) : QScriptValue(QScriptValue::NullValue);
}

QScriptValue SystemScriptable::getNumber(const QString& text)
{
    return getNumber(text, 0);
}

QScriptValue SystemScriptable::getNumber(const QString& text, double defaultNumber)
{
    ScriptEngineLocker locker(this);
    if (logUnanswered(text))
        return QScriptValue(QScriptValue::NullValue);
    bool ok = false;
    const double entered =
        QInputDialog::getDouble(nullptr, tr("Script Message"), text, defaultNumber, -INT_MAX, INT_MAX, 2, &ok);
    return ok ? QScriptValue(entered) : QScriptValue(QScriptValue::NullValue);
}

// Runs the program and blocks, with the engine lock held, until it ends or the wait runs out. A
// program that ends with a non-zero exit code is no error here: the script reads it from exitCode.
// The local QProcess kills a program that is still running when this method returns.
QScriptValue SystemScriptable::start(const QString& program, const QScriptValue& options)
{
    ScriptEngineLocker locker(this);
    QProcess process;
    prepareProcess(process, program, options);
    const QScriptValue input = options.property(QStringLiteral("standardInput"));
    if (input.isValid() && !input.isUndefined()) {
        process.write(input.toString().toUtf8());
        // Closing the channel gives the program its end of input; one that reads to the end would
        // otherwise keep waiting.
        process.closeWriteChannel();
    }
    const QScriptValue timeout = options.property(QStringLiteral("timeout"));
    // Milliseconds; a negative value waits without limit.
    process.waitForFinished(timeout.isValid() && !timeout.isUndefined() ? timeout.toInt32() : 0);
    // Tested apart from the other errors to give the more helpful text about the path.
    if (process.error() == QProcess::FailedToStart) {
        throwScriptError(tr("system.start failed to start process \"%1\". Please make sure the application path is "
                            "correct or that its location is in your PATH environment variable.")
                             .arg(program));
        return QScriptValue();
    }
    // UnknownError is what QProcess reports when nothing went wrong. A crash is thrown as code 1,
    // a timeout as code 2.
    if (process.error() != QProcess::UnknownError) {
        throwScriptError(tr("system.start failed (error code: %1).").arg(int(process.error())));
        return QScriptValue();
    }
    QScriptValue result = locker.engine()->newObject();
    result.setProperty(QStringLiteral("exitCode"), process.exitCode());
    result.setProperty(QStringLiteral("standardOutput"), QString::fromUtf8(process.readAllStandardOutput()));
    result.setProperty(QStringLiteral("standardError"), QString::fromUtf8(process.readAllStandardError()));
    return result;
}

// A program that cannot be started raises no error here. The script gets an object whose
// isRunning() is false and whose read and write calls throw.
QScriptValue SystemScriptable::startAsync(const QString& program, const QScriptValue& options)
{
    ScriptEngineLocker locker(this);
    auto* process = new ScriptProcess(locker.engine());
    prepareProcess(*process, program, options);
    // Until the program runs or has failed, isRunning and the writes would refuse it.
    process->waitForStarted();
    // ScriptOwnership is spelled out because the process has a parent, and automatic ownership
    // would then leave it to Qt until the engine goes.
    return locker.engine()->newQObject(process, QScriptEngine::ScriptOwnership, HandedOutWrapping);
}

QScriptValue SystemScriptable::getFile(const QString& filePath)
{
    ScriptEngineLocker locker(this);
    // Neither opens the file nor checks that it exists. The path is only tidied: "a//b/../c.txt"
    // becomes "a/c.txt".
    auto* file = new ScriptFile(QDir::cleanPath(filePath), locker.engine());
    return locker.engine()->newQObject(file, QScriptEngine::ScriptOwnership, HandedOutWrapping);
}

ScriptFile::ScriptFile(const QString& path, QObject* engine)
    : QFile(path, engine)
{
}

ScriptFile::~ScriptFile()
{
    // A file the script did not close is put in place all the same, as a plain file would keep its bytes.
    if (mWhole && mWhole->isOpen() && !mWhole->commit())
        writeLog(LogCategoryScripting, LogLevelError, mWhole->errorString());
}

bool ScriptFile::exists() const
{
    return QFile::exists();
}

// Chooses between a plain QFile and a device that replaces the file as a whole. The mode is the
// number of the QIODevice flags: 2 (WriteOnly) or 10 (with Truncate) writes anew, while 1, 3
// (ReadWrite) and 6 (Append with WriteOnly) open the plain file.
bool ScriptFile::open(int mode)
{
    const QIODevice::OpenMode flags(mode);
    // NewOnly and ExistingOnly depend on whether the file is there at opening, so they are left to
    // QFile.
    const bool anew = flags.testFlag(QIODevice::WriteOnly)
        && !(flags & (QIODevice::ReadOnly | QIODevice::Append | QIODevice::NewOnly | QIODevice::ExistingOnly));
    if (!anew || isOpen() || (mWhole && mWhole->isOpen()))
        return QFile::open(flags);
    mWhole = std::make_unique<DurableFileDevice>(fileName());
    if (mWhole->open(QIODevice::WriteOnly))
        return true;
    throwInto(this, mWhole->errorString());
    // Dropped after its error text was read. While mWhole is set, writeText, size and close turn
    // to it and not to the plain file.
    mWhole.reset();
    return false;
}

qint64 ScriptFile::writeText(const QString& str)
{
    // The result counts UTF-8 bytes, not characters: "é" gives 2.
    return mWhole ? mWhole->write(str.toUtf8()) : write(str.toUtf8());
}

QString ScriptFile::readText(qint64 maxlen)
{
    // maxlen counts bytes as well.
    return QString::fromUtf8(read(maxlen));
}

// Needs mWhole to be set, which close checks.
bool ScriptFile::commitWhole()
{
    // Moved out first, so that whatever the outcome the object is a plain file again and can be
    // opened anew.
    const std::unique_ptr<DurableFileDevice> whole = std::move(mWhole);
    if (!whole->isOpen() || whole->commit())
        return true;
    throwInto(this, whole->errorString());
    return false;
}

void ScriptFile::close()
{
    // close() returns nothing, so a failed commit reaches the script only as the error thrown by
    // commitWhole.
    if (mWhole)
        commitWhole();
    else
        QFile::close();
}

bool ScriptFile::copy(const QString& newName)
{
    // Creates the missing folders of the target path first.
    QDir().mkpath(QFileInfo(newName).absolutePath());
    // As a plain copy, never over a file that is there.
    if (QFileInfo::exists(newName))
        return false;
    QString error;
    if (DurableFile::copyWhole(fileName(), newName, error))
        return true;
    throwInto(this, error);
    return false;
}

qint64 ScriptFile::size() const
{
    // During writing anew, QFile would answer for the earlier file that is still on disk.
    return mWhole ? mWhole->size() : QFile::size();
}

ScriptProcess::ScriptProcess(QObject* engine)
    : QProcess(engine)
{
}

// A process that is still starting counts as not running. The slot name goes into the error text,
// so it must be the name the script used.
bool ScriptProcess::checkRunning(const char* slot)
{
    if (state() == QProcess::Running)
        return true;
    throwInto(this, tr("Process has not started or has been terminated. Please make sure the process is running "
                       "before calling %1().")
                        .arg(QLatin1String(slot)));
    return false;
}

// Sends the text and then waits for the program to produce output. A program that takes the input
// but prints nothing therefore ends in the timeout error, although the text was written. No
// newline is added, so line-based programs need one in the input.
bool ScriptProcess::writeStandardInput(const QString& input, int timeout)
{
    if (!checkRunning("writeStandardInput"))
        return false;
    const QByteArray bytes = input.toUtf8();
    // write() gives -1 on failure, which is less than any size and so caught here too.
    if (write(bytes) < bytes.size()) {
        throwInto(this, tr("An error has occurred while writing to standard input. Please contact") + QLatin1Char(' ') +
                            emailSetting(QStringLiteral("Email.SupportRecipient")) +
                            tr(" for further assistance."));
        return false;
    }
    // The wait also lets QProcess pass its buffered input on to the program.
    if (waitForReadyRead(timeout))
        return true;
    throwInto(this, tr("Timeout waiting for process output. Call readStandardError() to check for process errors."));
    return false;
}

bool ScriptProcess::isRunning() const
{
    return state() == QProcess::Running;
}

QString ScriptProcess::readAllStandardOutput()
{
    if (!checkRunning("readAllStandardOutput"))
        return QString();
    // The class name is needed, as the bare name would call this method again without end. The
    // read empties the buffer, so the next call returns just what arrived since, and it does not
    // wait for more.
    return QString::fromUtf8(QProcess::readAllStandardOutput());
}

QString ScriptProcess::readAllStandardError()
{
    if (!checkRunning("readAllStandardError"))
        return QString();
    return QString::fromUtf8(QProcess::readAllStandardError());
}

void ScriptProcess::kill()
{
    // Asks for the end without waiting for it, so isRunning may still be true right after.
    QProcess::kill();
}
