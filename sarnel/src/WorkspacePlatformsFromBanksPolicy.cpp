/*
 * Turns the build settings of the master bank into platform objects during a migration. prepare
 * looks through the task's files for the bank and keeps its encodings, migrateRelationships makes
 * a platform from each entry for a destination that has a "platforms" relationship, and finalize
 * drops the table and the recorded platform ids. prepare has to come first, as an empty table
 * yields no platforms.
 */
#include "WorkspacePlatformsFromBanksPolicy.h"

#include "ManagedObject.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "MigrationContext.h"
#include "MigrationTask.h"
#include "Model/Platform.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// Whether the first object of the file is the master bank (read up to that element only).
bool holdsTheMasterBank(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        // The first "object" element decides, whatever its class. Malformed XML also ends the
        // loop, since the reader is at its end after an error, and the file then counts as not
        // holding the bank.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("object"))
            return xml.attributes().value(QLatin1String("class")) == QLatin1String("MasterBank");
    }
    return false;
}

} // namespace

WorkspacePlatformsFromBanksPolicy::WorkspacePlatformsFromBanksPolicy() = default;

void WorkspacePlatformsFromBanksPolicy::prepare(MigrationContext& context, const MigrationMapping& mapping)
{
    LightWeightMigrationPolicy::prepare(context, mapping);
    // Two layouts are accepted, such as "Banks/Main.bank" and "Bank/{GUID}.xml". Testing the path
    // first spares opening the other files.
    static const QRegularExpression bankFile(
        QStringLiteral("((Banks/.*\\.bank)|(Bank/\\{\\w{8}-\\w{4}-\\w{4}-\\w{4}-\\w{12}\\}\\.xml$))"));
    for (const QString& path : qAsConst(context.task().files)) {
        if (bankFile.match(path).hasMatch() && holdsTheMasterBank(path)) {
            mMasterBankEncodings = readBankFileBuildSettingEncodings(path, context.sourceModel());
            // The first master bank found ends the search.
            return;
        }
    }
}

void WorkspacePlatformsFromBanksPolicy::migrateRelationships(
    ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping, MigrationContext& context)
{
    LightWeightMigrationPolicy::migrateRelationships(source, destination, mapping, context);
    ManagedRelationship* platforms = destination->relationship("platforms");
    if (!platforms)
        return;
    const ManagedProperty* outputFormat = source->property("outputFormat");
    // A source without the property gives speaker format 0, and all platforms made here share the
    // one value.
    const int speakerFormat = outputFormat ? outputFormat->value().toInt() : 0;
    for (auto it = mMasterBankEncodings.cbegin(); it != mMasterBankEncodings.cend(); ++it) {
        if (ManagedObject* platform
            = createPlatformWithEncoding(context, it.key(), it.value().format, it.value().value, speakerFormat))
            platforms->addDestinationWithoutUndo(platform);
    }
}

ManagedObject* WorkspacePlatformsFromBanksPolicy::createPlatformWithEncoding(
    MigrationContext& context, int hardwareType, int format, int value, int speakerFormat)
{
    ManagedObject* platform = context.createDestinationObject(QStringLiteral("Platform"), QUuid::createUuid());
    ManagedObject* setting = context.createDestinationObject(QStringLiteral("EncodingSetting"), QUuid::createUuid());
    if (!platform || !setting)
        return nullptr;
    setMigratedValue(platform, "name", Platform::hardwareTypeNames().value(hardwareType));
    setMigratedValue(platform, "hardwareType", hardwareType);
    setMigratedValue(platform, "subDirectory", Platform::hardwareTypeKeys().value(hardwareType));
    setMigratedValue(platform, "speakerFormat", speakerFormat);
    setMigratedValue(setting, "encodingFormat", format);
    // The one number means different things by format: format 1 with 44100 sets sampleRate to
    // 44100, format 3 with 60 sets quality to 60.
    setMigratedValue(setting, format < 2 ? "sampleRate" : "quality", value);
    if (ManagedRelationship* settings = platform->relationship("encodingSettings"))
        settings->addDestinationWithoutUndo(setting);
    // The link is also entered from the setting's side.
    if (ManagedRelationship* owner = setting->relationship("platform"))
        owner->addDestinationWithoutUndo(platform);
    platformIdsByHardwareType(&context).insert(hardwareType, platform->id());
    return platform;
}

void WorkspacePlatformsFromBanksPolicy::finalize(MigrationContext& context)
{
    LightWeightMigrationPolicy::finalize(context);
    // Cleared so that a later run with this policy does not see the encodings of this one.
    mMasterBankEncodings.clear();
    forgetPlatformIds(&context);
}
