// Writes a generated project of the given number of events into an empty folder:
//   make_large_project <empty folder> <events>
#include "LargeProject.h"

#include "Model/AutomationModelClasses.h"
#include "Model/EventModelClasses.h"
#include "Model/WorkspaceModelClasses.h"
#include "ModelManager.h"
#include "ProjectModelClasses.h"
#include "SchemaResources.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    bool counted = false;
    const int events = arguments.value(1).toInt(&counted);
    if (arguments.size() != 2 || !counted || events < 1) {
        std::fprintf(stderr, "Usage: make_large_project <empty folder> <events>\n");
        return 2;
    }
    const QString folder = QDir(arguments.first()).absolutePath();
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
