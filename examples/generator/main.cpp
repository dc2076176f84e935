// Writes the bundled example project: make_example_project <empty folder>.
#include "ExampleProjectWriter.h"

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
    if (argc != 2) {
        std::fprintf(stderr, "Usage: make_example_project <empty folder>\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (QDir(folder).exists() && !QDir(folder).isEmpty()) {
        std::fprintf(stderr, "The folder \"%s\" is not empty.\n", argv[1]);
        return 1;
    }
    initSchemaResources();
    registerAutomationModelClasses();
    registerProjectModelClasses();
    registerWorkspaceModelClasses();
    registerEventModelClasses();
    ModelManager::instance();
    QString error;
    if (!writeExampleProject(folder, &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
