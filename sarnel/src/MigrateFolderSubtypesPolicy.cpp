#include "MigrateFolderSubtypesPolicy.h"

#include "Entity.h"
#include "ManagedObject.h"
#include "MigrationContext.h"

#include <QFileInfo>

MigrateFolderSubtypesPolicy::MigrateFolderSubtypesPolicy() = default;

QString MigrateFolderSubtypesPolicy::destinationEntityName(ManagedObject* source, MigrationContext& context)
{
    if (!source->entity() || source->entity()->name() != QLatin1String("Folder"))
        return EncodingMethodMigrationPolicy::destinationEntityName(source, context);
    // The directory that holds the file, compared with case.
    const QString directory = QFileInfo(QFileInfo(context.currentFilePath()).path()).fileName();
    if (directory == QLatin1String("Mixing Desk"))
        return QStringLiteral("SnapshotGroup");
    if (directory == QLatin1String("Banks"))
        return QStringLiteral("BankFolder");
    if (directory == QLatin1String("Folders"))
        return QStringLiteral("EventFolder");
    return EncodingMethodMigrationPolicy::destinationEntityName(source, context);
}
