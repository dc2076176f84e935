#pragma once

#include "Scripting/Scriptable.h"

#include <QFile>
#include <QProcess>
#include <QVariant>

#include <memory>

class DurableFileDevice;

// `sarnel.system`: logging to the log and the script console, simple dialogs, programs and files.
class SystemScriptable : public Scriptable
{
    Q_OBJECT
public:
    explicit SystemScriptable(QScriptEngine* engine, RemoteScriptSystem* remoteSystem = nullptr);

public slots:
    QStringList backtrace();
    bool verbose(const QString& text);
    bool print(const QString& text);
    bool warn(const QString& text);
    bool error(const QString& text);
    bool message(const QString& text);
    bool question(const QString& text);
    QScriptValue getText(const QString& text);
    QScriptValue getText(const QString& text, const QString& defaultText);
    QScriptValue getNumber(const QString& text);
    QScriptValue getNumber(const QString& text, double defaultNumber);
    QScriptValue start(const QString& program, const QScriptValue& options);
    QScriptValue startAsync(const QString& program, const QScriptValue& options);
    QScriptValue getFile(const QString& filePath);
};

// A file that `sarnel.system.getFile` hands to a script; the engine owns it.
class ScriptFile : public QFile
{
    Q_OBJECT
public:
    ScriptFile(const QString& path, QObject* engine);
    ~ScriptFile() override;
    using QFile::open;

public slots:
    bool exists() const;
    bool open(int mode);
    qint64 writeText(const QString& str);
    QString readText(qint64 maxlen);
    void close() override;
    bool copy(const QString& newName);
    qint64 size() const override;

private:
    // Puts a file written anew in place; false with the error thrown into the script.
    bool commitWhole();

    // A file opened to be written anew (not appended to, not read) is written whole: the earlier file stays
    // until the close puts the complete new one in its place.
    std::unique_ptr<DurableFileDevice> mWhole;
};

// A program that `sarnel.system.startAsync` started; the engine owns it, and ending it kills the program.
class ScriptProcess : public QProcess
{
    Q_OBJECT
public:
    explicit ScriptProcess(QObject* engine);

public slots:
    bool writeStandardInput(const QString& input, int timeout);
    bool isRunning() const;
    QString readAllStandardOutput();
    QString readAllStandardError();
    void kill();

private:
    bool checkRunning(const char* slot);
};
