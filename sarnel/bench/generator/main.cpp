// Writes a generated project of the given number of events into an empty folder:
//   make_large_project <empty folder> <events>
//   make_large_project --help
#include "LargeProject.h"

#include "Model/AutomationModelClasses.h"
#include "Model/EventModelClasses.h"
#include "Model/WorkspaceModelClasses.h"
#include "ModelManager.h"
#include "ProjectModelClasses.h"
#include "SchemaResources.h"
#include "ToolBoxes.h"
#include "qt_start_up_leaks.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScriptEngine>

#include <cstdio>

namespace {
// More than any measurement asks for (4,000 events is the largest the tool is held to), and few enough that a
// mistyped count does not fill the disk.
constexpr int kMostEvents = 100000;
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Under the leak checker (a sanitized build), what Qt's start-up and the script engine's process-wide tables
    // (made by the first engine, which the model's scripts start) keep for the process's life is not counted.
    ignoreLeaksOfQtStartUp(true);
    QApplication application(argc, argv);
    {
        QScriptEngine engine;
        engine.evaluate(QStringLiteral("new RegExp('a', 'g')"));
    }
    ignoreLeaksOfQtStartUp(false);
    const ToolBoxesAsErrors boxes;
    // A run that succeeds prints nothing: the start-up's and the save's timing lines are debug output.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    const QStringList arguments = application.arguments().mid(1);
    const char* const usage = "Usage: make_large_project <empty folder> <events>\n"
                              "  <events>: the number of events, from 1 to 100000\n";
    if (arguments.value(0) == QLatin1String("--help") || arguments.value(0) == QLatin1String("-h")) {
        std::fputs(usage, stdout);
        return 0;
    }
    // Each refusal says why before the usage.
    bool counted = false;
    const int events = arguments.value(1).toInt(&counted);
    const QString refused = [&]() -> QString {
        for (const QString& argument : arguments) {
            bool number = false;
            argument.toLongLong(&number);
            if (argument.startsWith(QLatin1Char('-')) && !number)
                return QStringLiteral("Unknown option \"%1\".").arg(argument);
        }
        if (arguments.size() < 2)
            return QStringLiteral("Nothing to do: give the folder to write and the number of events.");
        if (arguments.size() > 2)
            return QStringLiteral("Too many arguments.");
        // A script's unset variable would otherwise name the current folder.
        if (arguments.first().isEmpty())
            return QStringLiteral("An empty folder name.");
        if (!counted || events < 1 || events > kMostEvents)
            return QStringLiteral("\"%1\" is no number of events from 1 to %2.").arg(arguments.at(1)).arg(kMostEvents);
        return QString();
    }();
    if (!refused.isEmpty()) {
        std::fprintf(stderr, "%s\n%s", refused.toLocal8Bit().constData(), usage);
        return 2;
    }
    const QString folder = QDir(arguments.first()).absolutePath();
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
    QString error;
    if (!writeLargeProject(folder, events, &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
