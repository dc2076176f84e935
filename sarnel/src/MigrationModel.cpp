#include "MigrationModel.h"

#include "Exception.h"
#include "MigrationTask.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

MigrationModel::MigrationModel(const QString& name, const QString& source, const QString& destination)
    : name(name)
    , source(source)
    , destination(destination)
{
}

MigrationModel::~MigrationModel() = default;

MigrationModel* MigrationModel::read(QIODevice* device)
{
    QXmlStreamReader xml(device);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("model"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        auto* model = new MigrationModel(attributes.value(QLatin1String("name")).toString(),
            attributes.value(QLatin1String("source")).toString(),
            attributes.value(QLatin1String("destination")).toString());
        model->transferUnaffectedSource = attributes.value(QLatin1String("transferUnaffectedSource"))
                                              .compare(QLatin1String("true"), Qt::CaseInsensitive)
            == 0;
        return model;
    }
    return nullptr;
}

void MigrationModel::migrate(MigrationTask& task)
{
    // The migration step itself (mappings and policies) is not available yet.
    throw Exception(
        QCoreApplication::translate("ModelManager", "Unable to migrate project version from %1 to %2.")
            .arg(task.source, destination));
}
