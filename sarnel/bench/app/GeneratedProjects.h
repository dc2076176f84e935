#pragma once

#include "../../tests/app/ProjectTestSupport.h"
#include "LargeProject.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>

// A project of generated events (make_large_project's), written once per process.
struct GeneratedProject
{
    QTemporaryDir folder;
    QString file;
};

// The project of `events` events; null when it could not be written. Projects made before by
// `make_large_project <folder>/p<events> <events>` in the folder $SARNEL_BENCH_PROJECTS names spare the writing.
inline const GeneratedProject* generatedProject(int events)
{
    static std::map<int, std::unique_ptr<GeneratedProject>> sProjects;
    auto found = sProjects.find(events);
    if (found != sProjects.end())
        return found->second.get();
    auto made = std::make_unique<GeneratedProject>();
    loadProjectModel();
    const QString given = qEnvironmentVariable("SARNEL_BENCH_PROJECTS");
    const QString kept = given.isEmpty() ? QString() : largeProjectFile(QDir(given).filePath(QStringLiteral("p%1").arg(events)));
    if (!kept.isEmpty() && QFileInfo::exists(kept)) {
        made->file = kept;
        return sProjects.emplace(events, std::move(made)).first->second.get();
    }
    const QString folder = QDir(made->folder.path()).filePath(QStringLiteral("Project"));
    QString error;
    if (!writeLargeProject(folder, events, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return nullptr;
    }
    made->file = largeProjectFile(folder);
    return sProjects.emplace(events, std::move(made)).first->second.get();
}
