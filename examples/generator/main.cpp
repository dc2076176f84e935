// Writes the bundled example project, or places its plug-in libraries into a copy of it:
//   make_example_project <empty folder> [<plug-in libraries>]
//   make_example_project --place-plugins <project folder> [<plug-in libraries>]
//   make_example_project --help
// <plug-in libraries> is the folder of the test plug-in library's builds (by default this build's).
#include "ExampleProjectWriter.h"
#include "ToolBoxes.h"

#include "Model/AutomationModelClasses.h"
#include "Model/EventModelClasses.h"
#include "Model/WorkspaceModelClasses.h"
#include "ModelManager.h"
#include "ProjectModelClasses.h"
#include "SchemaResources.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringList>

#include <cstdio>

namespace zevo_test_paths {
// The build's folder of the engine tests' plug-in libraries (cmake/ZevoTesting.cmake, zevo_test_paths).
extern const char PLUGIN_LIBRARIES[];
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const ToolBoxesAsErrors boxes;
    // A run that succeeds prints its result only: the start-up's timing lines are debug output, for the tool's log.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    QStringList arguments = application.arguments().mid(1);
    const char* const usage = "Usage: make_example_project <empty folder> [<plug-in libraries>]\n"
                              "       make_example_project --place-plugins <project folder> [<plug-in libraries>]\n";
    if (arguments.value(0) == QLatin1String("--help") || arguments.value(0) == QLatin1String("-h")) {
        std::fputs(usage, stdout);
        return 0;
    }
    const bool placing = !arguments.isEmpty() && arguments.first() == QLatin1String("--place-plugins");
    if (placing)
        arguments.removeFirst();
    // Any other option is refused: it would otherwise name the folder written.
    for (const QString& argument : qAsConst(arguments)) {
        if (argument.startsWith(QLatin1Char('-'))) {
            std::fprintf(stderr, "Unknown option \"%s\".\n%s", argument.toLocal8Bit().constData(), usage);
            return 2;
        }
    }
    // Each refusal says why before the usage: nothing asked, too much asked, an empty name (a script's unset
    // variable would otherwise name the current folder).
    const char* refused = arguments.isEmpty() ? "Nothing to do: give the folder to write.\n"
        : arguments.size() > 2                ? "Too many arguments.\n"
        : arguments.contains(QString())       ? "An empty folder name.\n"
                                              : nullptr;
    if (refused) {
        std::fprintf(stderr, "%s%s", refused, usage);
        return 2;
    }
    const QString folder = QDir(arguments.first()).absolutePath();
    const QString pluginLibraries = arguments.value(1, QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES));
    QString error;
    if (placing) {
        if (!placeExamplePlugins(folder, pluginLibraries, &error)) {
            std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
            return 1;
        }
        return 0;
    }
    if (QFileInfo(folder).exists() && !QFileInfo(folder).isDir()) {
        std::fprintf(stderr, "\"%s\" is a file, not a folder.\n", folder.toLocal8Bit().constData());
        return 1;
    }
    if (QDir(folder).exists() && !QDir(folder).isEmpty()) {
        std::fprintf(stderr, "The folder \"%s\" is not empty.\n", folder.toLocal8Bit().constData());
        return 1;
    }
    initSchemaResources();
    registerAutomationModelClasses();
    registerProjectModelClasses();
    registerWorkspaceModelClasses();
    registerEventModelClasses();
    ModelManager::instance();
    if (!writeExampleProject(folder, pluginLibraries, &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
