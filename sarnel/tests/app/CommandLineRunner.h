#pragma once

// Runs the command-line tool as a child process with its own per-user and runtime folders and
// no display, and copies project folders for it to work on.
#include "ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <unistd.h>

struct CommandLineResult
{
    int exitCode = -1;
    // Standard output: what the run did. Standard error: its errors and warnings.
    QString out;
    QString err;
    // Both, standard output first: for a test that looks for a line wherever the run printed it.
    QString said() const { return out + err; }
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
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

// Every file and folder below `folder`, relative to it, folders before what they hold.
inline QStringList folderEntries(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext())
        entries.append(base.relativeFilePath(it.next()));
    entries.sort();
    return entries;
}

// Copies every file and folder below `from` into `to`; false when a file could not be copied.
inline bool copyFolder(const QString& from, const QString& to)
{
    const QDir source(from);
    for (const QString& path : folderEntries(from)) {
        const QFileInfo info(source.filePath(path));
        if (info.isDir() ? !QDir(to).mkpath(path) : !QFile::copy(info.filePath(), QDir(to).filePath(path)))
            return false;
    }
    return true;
}

// Gives `to` the folders of `from` and its files as hard links: a copy for runs that only read its files, made
// without a file of its own (the file system's cost of making files grows with the files just removed, which a
// test run makes by the thousand). A file to be changed is first made the copy's own (ownFile).
inline bool linkFolder(const QString& from, const QString& to)
{
    const QDir source(from);
    for (const QString& path : folderEntries(from)) {
        const QFileInfo info(source.filePath(path));
        if (info.isDir() ? !QDir(to).mkpath(path)
                         : ::link(QFile::encodeName(info.filePath()).constData(),
                               QFile::encodeName(QDir(to).filePath(path)).constData())
                    != 0)
            return false;
    }
    return true;
}

// Replaces a hard link by a file of its own with the same contents, so that writing it leaves the other
// names of its contents alone.
inline bool ownFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray contents = file.readAll();
    file.close();
    if (!file.remove() || !file.open(QIODevice::WriteOnly))
        return false;
    return file.write(contents) == contents.size();
}
