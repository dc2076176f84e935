#pragma once

#include "CommandLineOutput.h"

#include <QStringList>

#include <memory>

class QMessageBox;
class QString;

// The process-wide option table of the tool, shared by the windowed and the command-line runs.
class CommandLine
{
public:
    // Options by index, in the order of the table.
    enum Option {
        CrashReport = 0,
        SendEmail,
        RemoteHandler,
        SkipExportSoundData,
        VerboseLogging,
        Build,
        Diagnostic,
        Script,
        IgnoreWarnings,
        ScriptServerPort,
        ExportGuids,
        SharedAudioSourceDir,
        Banks,
        Platforms,
        OptionCount
    };

    // Builds the table on first use; in command-line mode also registers the message-box interceptor.
    static CommandLine& instance();

    // Parses the application's arguments.
    bool parse();
    // Parses the given arguments (the first one is the program).
    bool parse(const QStringList& arguments);

    // Nothing is set, and every value is empty, before a parse.
    bool isSet(int index) const;
    QString value(int index) const;
    // A comma-separated value's names, trimmed, without empty ones (-banks, -platforms).
    QStringList listValue(int index) const;
    // Whether -help was given: the command line then prints the usage text and does nothing else.
    bool isHelpRequested() const;
    // The project path, or a null string when none was given.
    QString projectPath() const;
    QString errorText() const;
    // What a run that asks for no work, or options given without the step or the project they need, lack
    // ("-export-guids needs -build, -diagnostic or -script and a project file (<project.kavro>)."); empty when
    // nothing lacks.
    QString missingWorkText() const;

    // "Warning: " and the parse error, on standard error.
    void printError() const;
    // The usage text asked for (-help), on standard output.
    void printUsage() const;
    // The usage text after a usage error, on standard error.
    void printUsageAfterError() const;

    static QString usageText();

    // The answer of the command-line interceptor: the first of Ignore, Discard, Cancel, No, Ok and
    // Close that the box has, or 0 when it has none of them.
    static int answerMessageBox(QMessageBox* box);

    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

private:
    CommandLine();
    ~CommandLine();
    QString valueErrorText() const;

    struct Private;
    std::unique_ptr<Private> d;
};
