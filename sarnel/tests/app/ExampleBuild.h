#pragma once

// The example project copied into a folder of the test's, its plug-in libraries placed and its banks built by
// the command-line tool: what the game tests play.

#include "CommandLineRunner.h"
#include "ExampleProjectWriter.h"

#include <cstdio>

// The build's result, or null when the example or its plug-ins could not be copied (said on stderr).
inline CommandLineResult* buildExampleCopy(const QString& commandLineTool, const QString& example,
    const QString& pluginLibraries, const QString& userData, const QString& runtime, const QString& project)
{
    if (!copyFolder(example, project))
        return nullptr;
    QString error;
    if (!placeExamplePlugins(project, pluginLibraries, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return nullptr;
    }
    return new CommandLineResult(runCommandLineTool(commandLineTool, userData, runtime,
        QStringList { QStringLiteral("-build"), exampleProjectFile(project) }));
}
