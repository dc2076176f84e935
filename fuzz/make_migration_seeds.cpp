// Writes the seeds of the schema_migration entry into fuzz/corpus/schema_migration/ (the folder given): for every
// older schema and every file of its project, that file as it is, behind the two bytes that choose them.
#include "fuzz_older_projects.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <stdio.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        fprintf(stderr, "usage: %s SEED_FOLDER\n", argv[0]);
        return 2;
    }
    QTemporaryDir work;
    const OlderProjects projects(work.path());
    const QDir seeds(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(seeds.path());
    for (int v = 0; v < projects.versions().size(); ++v) {
        const QString version = projects.versions().at(v);
        const QStringList files = projects.files(version);
        for (int f = 0; f < files.size(); ++f) {
            QFile source(QDir(projects.templateFolder(version)).filePath(files.at(f)));
            if (!source.open(QIODevice::ReadOnly))
                return 1;
            QString name = version + QLatin1Char('_') + files.at(f);
            name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char(' '), QLatin1Char('_'));
            name.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
            QFile seed(seeds.filePath(name));
            if (!seed.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return 1;
            const char choice[2] = { char(v), char(f) };
            seed.write(choice, 2);
            seed.write(source.readAll());
        }
    }
    return 0;
}
