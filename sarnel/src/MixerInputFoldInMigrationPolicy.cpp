#include "MixerInputFoldInMigrationPolicy.h"

#include "Entity.h"
#include "Framework/MakeUniqueName.h"
#include "ManagedObject.h"
#include "ManagedProperty.h"
#include "ManagedRelationship.h"
#include "MigrationContext.h"
#include "MigrationFileObjects.h"
#include "MigrationTask.h"
#include "PropertyDescription.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// Whether any property of the object holds a value other than its default.
bool changesADefault(const ManagedObject* object)
{
    if (!object)
        return false;
    for (const ManagedProperty* property : object->properties()) {
        if (property->value() != property->description()->defaultValue)
            return true;
    }
    return false;
}

// The ids a snapshot or VCA file names as destinations and does not define itself.
void addOutsideReferences(const QString& path, QSet<QUuid>& ids)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QXmlStreamReader xml(&file);
    QSet<QUuid> own;
    QSet<QUuid> named;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("object"))
            own.insert(QUuid::fromString(xml.attributes().value(QLatin1String("id"))));
        else if (xml.name() == QLatin1String("destination"))
            named.insert(QUuid::fromString(xml.readElementText()));
    }
    if (xml.hasError())
        return;
    for (const QUuid& id : qAsConst(named)) {
        if (!own.contains(id))
            ids.insert(id);
    }
}

} // namespace

MixerInputFoldInMigrationPolicy::MixerInputFoldInMigrationPolicy() = default;

void MixerInputFoldInMigrationPolicy::scanProjectFiles(MigrationContext& context)
{
    if (mScanned)
        return;
    for (const QString& path : qAsConst(context.task().files)) {
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix == QLatin1String("snapshot") || suffix == QLatin1String("vca"))
            addOutsideReferences(path, mReferencedIds);
        else if (suffix == QLatin1String("input"))
            mInputFiles.insert(parseInputFileName(path, context).second, path);
    }
    mScanned = true;
}

std::pair<QString, QUuid> MixerInputFoldInMigrationPolicy::parseInputFileName(
    const QString& path, MigrationContext& context) const
{
    static const QRegularExpression form(QStringLiteral(
        ".+\\/(?<name>.*)(?<id>\\{\\w{8}-\\w{4}-\\w{4}-\\w{4}-\\w{12}\\}).input$"));
    QRegularExpressionMatch match = form.match(path);
    // Files the tool wrote are named by id only: the name is in the path they had earlier.
    // Without an earlier path the file keeps its own id.
    if (match.captured(QStringLiteral("name")).isEmpty()) {
        const QString earlier = context.task().metadataFileMoves.from(path);
        if (!earlier.isEmpty())
            match = form.match(earlier);
    }
    return { match.captured(QStringLiteral("name")).trimmed(),
        QUuid::fromString(match.captured(QStringLiteral("id"))) };
}

QString MixerInputFoldInMigrationPolicy::groupEntityForInput(const ManagedObject* input, MigrationContext& context)
{
    scanProjectFiles(context);
    const QString group = QStringLiteral("MixerGroup");
    const ManagedObject* chain = firstDestination(input, "effectChain");
    const ManagedRelationship* effects = chain ? chain->relationship("effects") : nullptr;
    if (effects && effects->storedDestinations().size() > 1)
        return group;
    if (changesADefault(input) || changesADefault(firstDestination(input, "panner")))
        return group;
    if (mReferencedIds.contains(input->id()))
        return group;
    const ManagedRelationship* masters = input->relationship("masters");
    if (masters && !masters->destinations(true).isEmpty())
        return group;
    return QString();
}

QString MixerInputFoldInMigrationPolicy::destinationEntityName(ManagedObject* source, MigrationContext& context)
{
    if (source->entity() && source->entity()->name() == QLatin1String("MixerInput"))
        return groupEntityForInput(source, context);
    return EncodingMethodMigrationPolicy::destinationEntityName(source, context);
}

void MixerInputFoldInMigrationPolicy::migrateEvent(ManagedObject* source, ManagedObject* destination, MigrationContext& context)
{
    if (const ManagedObject* instrument = firstDestination(source, "sounds")) {
        // A nested event: under the event that plays it, named after the instrument.
        const ManagedObject* parent = nullptr;
        for (const QByteArray& path : { QByteArray("audioTrack.event"), QByteArray("owner.audioTrack.event"),
                 QByteArray("owner.owner.audioTrack.event") }) {
            if ((parent = resolveObject(const_cast<ManagedObject*>(instrument), path)))
                break;
        }
        if (parent) {
            if (ManagedObject* parentAfter = context.destinationObject(parent->id()))
                if (ManagedRelationship* folder = destination->relationship("folder"))
                    folder->addDestinationWithoutUndo(parentAfter);
        }
        QStringList names;
        for (const ManagedObject* event : context.destinationObjectsOfType(QStringLiteral("Event"))) {
            const ManagedProperty* name = event->property("name");
            if (event != destination && name && !name->value().toString().isEmpty())
                names.append(name->value().toString());
        }
        QString base = instrument->property("name") ? instrument->property("name")->value().toString() : QString();
        if (base.isEmpty())
            base = destination->property("name") ? destination->property("name")->value().toString() : QString();
        else
            setMigratedValue(context.destinationObject(instrument->id()), "name", QString());
        if (base.isEmpty())
            base = QStringLiteral("Nested Event");
        setMigratedValue(destination, "name", makeUniqueName(base, names, QStringLiteral("%1 (%2)")));
    }

    const ManagedObject* input = resolveObject(source, "mixerInput");
    if (!input)
        return;
    scanProjectFiles(context);
    const auto file = mInputFiles.constFind(input->id());
    if (file == mInputFiles.cend())
        return;
    const MigrationFileObjects old(file.value(), context.sourceModel());
    if (old.objects().isEmpty())
        return;
    const ManagedObject* oldInput = old.objects().first();
    const QUuid target = groupEntityForInput(oldInput, context).isEmpty() ? [&] {
        const ManagedObject* output = firstDestination(oldInput, "output");
        return output ? output->id() : QUuid();
    }()
                                                                          : input->id();
    ManagedObject* newInput = firstDestination(destination, "mixerInput");
    ManagedRelationship* output = newInput ? newInput->relationship("output") : nullptr;
    if (!target.isNull() && output)
        output->addDestinationWithoutUndo(placeholderFor(target));
}

void MixerInputFoldInMigrationPolicy::migrateRelationships(
    ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping, MigrationContext& context)
{
    EncodingMethodMigrationPolicy::migrateRelationships(source, destination, mapping, context);
    if (!source->entity())
        return;
    const QString entity = source->entity()->name();
    if (entity == QLatin1String("Event")) {
        migrateEvent(source, destination, context);
    } else if (entity == QLatin1String("MixerInput")) {
        scanProjectFiles(context);
        const auto file = mInputFiles.constFind(source->id());
        if (file != mInputFiles.cend())
            setMigratedValue(destination, "name", parseInputFileName(file.value(), context).first);
    }
}

void MixerInputFoldInMigrationPolicy::finalize(MigrationContext& context)
{
    EncodingMethodMigrationPolicy::finalize(context);
    mScanned = false;
    mReferencedIds.clear();
    mInputFiles.clear();
}
