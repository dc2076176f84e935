#pragma once

#include "Framework/TextUtilities.h"

#include <QAtomicInt>
#include <QObject>
#include <QStringList>
#include <QThread>

class Workspace;

// What every front end says of a project some of whose object files did not decode, naming them.
QString incompleteProjectText(const QStringList& files);
// What every front end says of events that play themselves through nested events, one path a line.
QString nestingLoopText(const QStringList& events);
// What every front end says of audio files of the project that are there but cannot be read as audio.
QString damagedAudioFilesText(const QStringList& files);
// What every front end says of audio files of the project whose WAV samples are of an encoding no
// build reads, each line a file and its encoding.
QString undecodedAudioFilesText(const QStringList& lines);
// What every front end says of audio files that the project's banks play and that are not on disk.
QString missingAudioFilesText(const QStringList& lines);
// A missing file's line: its path, and the file the disk holds where the names differ in letter case only.
QString missingAudioFileLine(const QString& path);
// What every front end says of stored values that are not finite numbers, one finding a line.
QString valueErrorsText(const QStringList& lines);
// What every front end says of stored values the open took as the ends of their ranges.
QString valueWarningsText(const QStringList& lines);
// The numbers' texts of the files that read as no number, one line each.
QString unconvertedValuesText(const QStringList& lines);

// Loads every object file of a project on a worker thread and reports, in one error text, the
// files that hold invalid objects and the files left out of the project because they did not
// decode (an incomplete project never passes). The front ends move it to its thread and start that.
class ProjectValidator : public QObject
{
    Q_OBJECT
public:
    explicit ProjectValidator(Workspace* project, QObject* parent = nullptr);
    ~ProjectValidator() override;

    QThread* thread() { return &mThread; }
    // True while no error was found (false from the start without a valid project).
    bool result() const { return mResult; }
    // What the run found of the project's audio files, once it ended: files not readable as audio,
    // files of an encoding no build reads, files the banks play that are missing, files cut short (which build
    // with a warning); each a text.
    QStringList audioFileFindings() const { return mAudioFileFindings; }
    // What the run found of the project against its model, once it ended: values that are no finite
    // numbers, duplicate paths, values the open took as their ranges' ends; each a text with its lines.
    QStringList modelFindings() const { return mModelFindings; }
    // Moves the validator to its worker thread and starts the run there.
    void start();

signals:
    void statusChanged(const QString& status);
    void error(const QString& text);
    // Something the project builds over, as it says: the run's result stays.
    void warning(const QString& text);
    void progressRangeChanged(int minimum, int maximum);
    void progressValueChanged(int value);
    void finished();

public slots:
    // Stops the run before the next file and waits for the worker thread to end.
    void cancel();
    void validateImpl();

private:
    Workspace* mProject;
    QThread mThread;
    bool mResult;
    QStringList mAudioFileFindings;
    QStringList mModelFindings;
    QAtomicInt mCancelled = 0;
};

// Prints a validation on the command line while the calling thread serves the worker's
// requests in 10 ms steps.
class ProjectValidatorCommandLine : public QObject
{
    Q_OBJECT
public:
    explicit ProjectValidatorCommandLine(Workspace* project, QObject* parent = nullptr);
    ~ProjectValidatorCommandLine() override;

    // Runs the validation to its end; true when no error was found.
    bool validate();

public slots:
    void showValidationStatus(const QString& msg);
    void showProjectError(const QString& msg);
    void showProjectWarning(const QString& msg);
    void updateFinished();

private:
    ProjectValidator* mValidator;
    int mDone = 0;
};
