#pragma once

#include "LegacyTestFiles.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

class ManagedObject;
class ModelManager;

namespace legacy_test {

// Writes the decoded graph as the one object file of the legacy model, then migrates it to
// `target` (empty: the manager's current schema) in a folder of the caller's, with the legacy
// manager or the one given. Throws what the migration throws.
Converted convertLegacy(ManagedObject* root, bool workspace, const QString& folder, const QString& target,
    ModelManager* manager = nullptr);

// A manager like the legacy one whose first release schema generates no fader in bus effect
// chains; loaded once.
ModelManager& managerWithoutGeneratedFaders();

} // namespace legacy_test
