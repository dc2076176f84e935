#pragma once

// Runs the command-line tool as a child process with its own per-user and runtime folders and
// no display, and copies project folders for it to work on.
#include "ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

struct CommandLineResult
{
    int exitCode = -1;
    QString out;
};

// The tool's environment: its own per-user and runtime folders, and no display.
inline QProcessEnvironment commandLineToolEnvironment(const QString& userData, const QString& runtime)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LOCALAPPDATA"), userData);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("TMPDIR"), runtime);
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        env.remove(QString::fromLatin1(name));
    return env;
}

inline CommandLineResult runCommandLineTool(const QString& executable, const QString& userData,
    const QString& runtime, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(commandLineToolEnvironment(userData, runtime));
    process.setWorkingDirectory(userData);
    process.start(executable, arguments);
    CommandLineResult result;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "timed out";
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    return result;
}

// Copies every file and folder below `from` into `to`; false when a file could not be copied.
inline bool copyFolder(const QString& from, const QString& to)
{
    const QDir source(from);
    for (const QString& path : folderContents(from).keys()) {
        const QFileInfo info(source.filePath(path));
        if (info.isDir() ? !QDir(to).mkpath(path) : !QFile::copy(info.filePath(), QDir(to).filePath(path)))
            return false;
    }
    return true;
}
