#pragma once

#include "EncodingMethodMigrationPolicy.h"

// Up to 01.05.00 every sub-folder was a `Folder` and the folder of its file told which tree it
// belonged to; from 01.07.00 on there are event folders, bank folders and snapshot groups.
class MigrateFolderSubtypesPolicy : public EncodingMethodMigrationPolicy
{
    Q_OBJECT
public:
    Q_INVOKABLE MigrateFolderSubtypesPolicy();

    QString destinationEntityName(ManagedObject* source, MigrationContext& context) override;
};
