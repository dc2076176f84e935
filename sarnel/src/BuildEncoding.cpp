/*
 * Old build settings are read into tables from hardware type to encoding, the tables are compared
 * and merged, and the outcome is written to migrated objects as EncodingSetting objects. A
 * negative value marks an absent encoding: the table lookup produces it, the comparison rejects it
 * and the merge gives way to it. Whether a value is a rate or a quality follows from its format
 * alone, through one helper shared by reading, comparing and writing. Platform ids live apart from
 * this, in a static table keyed by the migration context, which has to be cleared when the
 * context's step is done.
 */
#include "BuildEncoding.h"

#include "Entity.h"
#include "LightWeightMigrationPolicy.h"
#include "ManagedObject.h"
#include "ManagedObjectPlaceholder.h"
#include "MigrationContext.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "MigrationFileObjects.h"
#include "Model/EncodingSetting.h"

#include <QHash>

#include <cmath>

namespace {

const QHash<QString, int>& hardwareTypesByEntity()
{
    // Built on the first call and shared by later ones.
    static const QHash<QString, int> table = {
        { QStringLiteral("DesktopBuildSetting"), 0 },
        { QStringLiteral("MobileBuildSetting"), 1 },
        { QStringLiteral("XboxBuildSetting"), 2 },
        { QStringLiteral("XboxOneBuildSetting"), 3 },
        { QStringLiteral("PlayStation3BuildSetting"), 4 },
        { QStringLiteral("PlayStationBuildSetting"), 5 },
        { QStringLiteral("PlayStationVitaBuildSetting"), 6 },
        { QStringLiteral("WiiUBuildSetting"), 7 },
    };
    return table;
}

// Rounded to the nearest integer, halves up.
qint32 rounded(double value)
{
    return qint32(std::floor(value + 0.5));
}

// Settles the unit of an encoding's value: a quality when the lookup finds nothing for the format,
// a sample rate otherwise. Reading, the tolerance in comparisons and the property written all
// depend on it, so they have to keep asking the same function.
bool isQualityFormat(int format)
{
    return !encodingFormatLookup(format);
}

// Position of the format in the hardware type's list of supported formats; a lower position is
// preferred.
int rank(int format, int hardwareType)
{
    return EncodingSetting::supportedFormats(hardwareType).indexOf(format);
}

} // namespace

BuildEncoding buildEncodingFor(const BuildEncodingTable& table, int hardwareType)
{
    // With -1 as its value, a missing entry equals nothing, not even another missing entry, and
    // loses to a present one in preferredBuildEncoding.
    return table.value(hardwareType, BuildEncoding { 3, -1 });
}

int buildSettingHardwareType(const QString& entityName)
{
    // 0 is a real hardware type, so callers have to test for a negative result, not for zero.
    return hardwareTypesByEntity().value(entityName, -1);
}

BuildEncoding compressionSettingEncoding(const ManagedObject* setting)
{
    static const QHash<QString, int> formats = {
        { QStringLiteral("XMA"), 2 },
        { QStringLiteral("Vorbis"), 3 },
        { QStringLiteral("AT9"), 4 },
        { QStringLiteral("AT9 PS Vita"), 4 },
        { QStringLiteral("ADPCM"), 1 },
        { QStringLiteral("ZADPCM"), 1 },
        { QStringLiteral("PCM"), 0 },
    };
    BuildEncoding encoding;
    const ManagedProperty* type = setting ? setting->property("type") : nullptr;
    // An unlisted or missing type text keeps the struct's default format, 0.
    encoding.format = formats.value(type ? type->value().toString() : QString(), encoding.format);
    if (isQualityFormat(encoding.format)) {
        const ManagedProperty* quality = setting ? setting->property("quality") : nullptr;
        // A missing quality counts as 0 and is raised to 1, so the value can't be taken for an
        // absent encoding; 37.5 becomes 38 and 130 becomes 100.
        encoding.value = qBound(1, rounded(quality ? quality->value().toDouble() : 0.0), 100);
    } else {
        const ManagedProperty* rate = setting ? setting->property("sampleRate") : nullptr;
        // A missing rate gives 0, not the struct's default of 48000, since that default is
        // overwritten here.
        encoding.value = rate ? rounded(rate->value().toDouble()) : 0;
    }
    return encoding;
}

BuildEncodingTable readBuildSettingEncodings(const QList<ManagedObject*>& objects)
{
    BuildEncodingTable table;
    for (const ManagedObject* object : objects) {
        const int hardwareType = object && object->entity() ? buildSettingHardwareType(object->entity()->name()) : -1;
        if (hardwareType < 0)
            continue;
        // The active setting may be only a placeholder; its properties are read from the resolved
        // object where there is one.
        const ManagedObject* active = LightWeightMigrationPolicy::firstDestination(object, "activeCompressionSetting");
        if (const auto* placeholder = qobject_cast<const ManagedObjectPlaceholder*>(active))
            active = placeholder->resolvedObject() ? placeholder->resolvedObject() : active;
        // A build setting without an active setting encodes with the default.
        table.insert(hardwareType, active ? compressionSettingEncoding(active) : BuildEncoding());
    }
    // insert() replaces, so of two build settings for one hardware type the later in the list
    // counts.
    return table;
}

BuildEncodingTable readBankFileBuildSettingEncodings(const QString& path, Model* sourceModel)
{
    // The table holds plain numbers and no pointers to the decoded objects, so it can outlive this
    // local.
    const MigrationFileObjects file(path, sourceModel);
    return readBuildSettingEncodings(file.objects());
}

bool sameBuildEncoding(const BuildEncoding& a, const BuildEncoding& b)
{
    if (a.value < 0 || b.value < 0 || a.format != b.format)
        return false;
    // The difference is taken in 64 bits so that it can't overflow. Rates of 47500 and 48000 count
    // as the same, 44100 and 48000 don't; qualities 50 and 51 do, 50 and 52 don't.
    return std::abs(qint64(a.value) - qint64(b.value)) <= (isQualityFormat(a.format) ? 1 : 1000);
}

bool sameBuildEncodings(const BuildEncodingTable& a, const BuildEncodingTable& b)
{
    // The comparison is one-sided: if `b` has one type more than `a` the answer can be true, but
    // with the arguments swapped that type reads as missing and the answer is false. An empty `a`
    // matches any table.
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        if (!sameBuildEncoding(it.value(), buildEncodingFor(b, it.key())))
            return false;
    }
    return true;
}

BuildEncoding preferredBuildEncoding(const BuildEncoding& a, const BuildEncoding& b, int hardwareType)
{
    if (a.value < 0)
        return b;
    if (b.value < 0)
        return a;
    const int ra = rank(a.format, hardwareType);
    const int rb = rank(b.format, hardwareType);
    if (rb < ra)
        return b;
    // Two Vorbis encodings of quality 40 and 60 give 60, so neither bank loses quality.
    if (rb == ra)
        return BuildEncoding { a.format, qMax(a.value, b.value) };
    return a;
}

QMap<int, QUuid>& platformIdsByHardwareType(const MigrationContext* context)
{
    // Asking for an unknown context creates an empty map for it, so the first writer needs no
    // set-up.
    static QHash<const MigrationContext*, QMap<int, QUuid>> tables;
    return tables[context];
}

void forgetPlatformIds(const MigrationContext* context)
{
    // The key is a bare address, which a later context may be given again; without clearing, that
    // context would start with the ids of this one.
    platformIdsByHardwareType(context).clear();
}

void addEncodingSettingForPlatform(ManagedObject* object, const QUuid& platformId, int hardwareType,
    const QList<BuildEncoding>& candidates, MigrationContext& context, int loadingMode)
{
    // Returns before anything is created, so that no setting without an encoding is left behind.
    if (candidates.isEmpty())
        return;
    BuildEncoding chosen = candidates.first();
    for (const BuildEncoding& candidate : candidates.mid(1)) {
        // The strict comparison keeps the earlier candidate when ranks are equal, so the order of
        // the list matters; values aren't merged here.
        if (chosen.value < 0 || rank(candidate.format, hardwareType) < rank(chosen.format, hardwareType))
            chosen = candidate;
    }
    ManagedObject* setting = context.createDestinationObject(QStringLiteral("EncodingSetting"), QUuid::createUuid());
    ManagedRelationship* settings = object->relationship("encodingSettings");
    if (!setting || !settings)
        return;
    LightWeightMigrationPolicy::setMigratedValue(setting, "encodingFormat", chosen.format);
    // The number goes to the property that matches its unit, by the same test that read it.
    LightWeightMigrationPolicy::setMigratedValue(setting, isQualityFormat(chosen.format) ? "quality" : "sampleRate", chosen.value);
    if (loadingMode >= 0)
        LightWeightMigrationPolicy::setMigratedValue(setting, "loadingMode", loadingMode);
    settings->addDestinationWithoutUndo(setting);
    // The platform was made in the workspace's file; the reference is written by its id.
    if (ManagedRelationship* link = setting->relationship("platform"))
        link->addDestinationWithoutUndo(LightWeightMigrationPolicy::placeholderFor(platformId));
}
