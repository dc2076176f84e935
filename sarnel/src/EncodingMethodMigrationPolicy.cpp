/*
 * Restores links that the old schema stored on the far side of a relationship. configure() or
 * addTransfer() fills the list of transfers; the first migrateRelationships() call of a step has
 * initializeCacheData() read the matching files and index, per transfer, which records listed an
 * id. Later calls reuse that index to add placeholders to migrated objects. finalize() or
 * clearCaches() drops the index but keeps the transfers; one of them must run before a step with
 * other files, or the earlier step's links would be used again.
 */
#include "EncodingMethodMigrationPolicy.h"

#include "Entity.h"
#include "Framework/Log.h"
#include "ManagedObject.h"
#include "ManagedObjectDecoder.h"
#include "ManagedObjectPlaceholder.h"
#include "ManagedRelationship.h"
#include "MigrationContext.h"
#include "MigrationTask.h"

#include <QFile>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

QString braced(const QUuid& id)
{
    return id.toString();
}

} // namespace

EncodingMethodMigrationPolicy::EncodingMethodMigrationPolicy() = default;

EncodingMethodMigrationPolicy::~EncodingMethodMigrationPolicy() = default;

// Expects the reader to stand on the policy's own start element and leaves it on the matching end
// element.
void EncodingMethodMigrationPolicy::configure(QXmlStreamReader& xml)
{
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // Child elements are consumed whole below, so an end element seen here closes the policy
        // itself.
        if (token == QXmlStreamReader::EndElement)
            return;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("transferRelationshipEncoding")) {
            const QXmlStreamAttributes a = xml.attributes();
            addTransfer(a.value(QLatin1String("name")).toString(), a.value(QLatin1String("inverse")).toString(),
                a.value(QLatin1String("sourceType")).toString(),
                a.value(QLatin1String("destinationType")).toString(),
                a.value(QLatin1String("destinationFileFilter")).toString());
        }
        // Runs for unknown elements too, which are thereby ignored together with their content.
        xml.skipCurrentElement();
    }
}

void EncodingMethodMigrationPolicy::addTransfer(const QString& name, const QString& inverse,
    const QString& sourceType, const QString& destinationType, const QString& destinationFileFilter)
{
    RelationshipEncodingTransfer transfer;
    transfer.name = name;
    transfer.inverse = inverse;
    transfer.sourceType = sourceType;
    transfer.destinationType = destinationType;
    transfer.destinationFileFilter = destinationFileFilter;
    // Compiled once here, as the pattern is tried against each file of a step.
    transfer.filter = QRegularExpression(destinationFileFilter);
    mTransfers.push_back(std::move(transfer));
}

// The flag and the caches go together: with the flag left set, the next step would return early
// and find empty caches.
void EncodingMethodMigrationPolicy::clearCaches()
{
    mCacheReady = false;
    for (RelationshipEncodingTransfer& transfer : mTransfers)
        transfer.cache.clear();
}

void EncodingMethodMigrationPolicy::finalize(MigrationContext&)
{
    clearCaches();
}

void EncodingMethodMigrationPolicy::initializeCacheData(MigrationContext& context)
{
    if (mCacheReady)
        return;
    for (const QString& path : qAsConst(context.task().files)) {
        std::vector<RelationshipEncodingTransfer*> matching;
        for (RelationshipEncodingTransfer& transfer : mTransfers) {
            // Without anchors in the pattern, a match anywhere in the path is enough.
            if (transfer.filter.match(path).hasMatch())
                matching.push_back(&transfer);
        }
        // Files that no transfer wants are neither opened nor decoded.
        if (matching.empty())
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            writeLog(LogCategoryGeneral, LogLevelWarning, QStringLiteral("Failed to open %1 for read").arg(path));
            // An unreadable file costs only its own links; the cache is still marked ready
            // afterwards, so the file is not tried again in this step.
            continue;
        }
        // Decoded with the source model, since the links exist in the old schema's layout. One
        // decoding serves all matching transfers.
        const ManagedObjectDecoder document(file.readAll(), path, context.sourceModel());
        for (RelationshipEncodingTransfer* transfer : matching) {
            writeLog(LogCategoryGeneral, LogLevelVerbose,
                QStringLiteral("EncodingMethodMigrationPolicy::initializeCacheData: loading %1").arg(path));
            const QByteArray inverse = transfer->inverse.toLatin1();
            for (const DecodedObjectRecord& record : document.records) {
                if (!record.entity || !record.entity->isOfType(transfer->destinationType, true))
                    continue;
                const int index = record.entity->relationshipIndex(inverse);
                for (const QUuid& listed : record.relationships.value(index)) {
                    // Turns the link round: if record X lists A, the entry is A to X, so that
                    // migrating A finds X by its own id.
                    transfer->cache.insert(listed, record.id);
                    writeLog(LogCategoryGeneral, LogLevelVerbose,
                        QStringLiteral("EncodingMethodMigrationPolicy::initializeCacheData: adding %1 to %2 for %3")
                            .arg(braced(record.id), braced(listed), transfer->name));
                }
            }
        }
    }
    mCacheReady = true;
}

void EncodingMethodMigrationPolicy::migrateRelationships(
    ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping, MigrationContext& context)
{
    // The base policy goes first, so that destinations it stores are seen as present below and not
    // added twice.
    LightWeightMigrationPolicy::migrateRelationships(source, destination, mapping, context);
    initializeCacheData(context);
    for (const RelationshipEncodingTransfer& transfer : mTransfers) {
        // The source object is tested, not the destination, because the type names and cached ids
        // belong to the old side.
        if (!source->entity() || !source->entity()->isOfType(transfer.sourceType, true)
            || !transfer.cache.contains(source->id()))
            continue;
        ManagedRelationship* relationship = destination->relationship(transfer.name.toLatin1());
        if (!relationship)
            continue;
        QSet<QUuid> present;
        for (const ManagedObjectPtr& each : relationship->storedDestinations())
            present.insert(each->id());
        const QList<QUuid> listed = transfer.cache.values(source->id());
        QList<QUuid> wanted;
        for (const QUuid& id : listed) {
            // Drops ids already stored and repeats in the cache. With X and Y cached for A and X
            // already present, only Y is added.
            if (!present.contains(id) && !wanted.contains(id))
                wanted.append(id);
        }
        // A fixed order, so that a project always migrates to the same bytes.
        std::sort(wanted.begin(), wanted.end());
        for (const QUuid& id : qAsConst(wanted)) {
            // The other object need not be loaded: a placeholder carrying just its id stands in
            // for the link. The local pointer holds it until the relationship has received it.
            auto* placeholder = new ManagedObjectPlaceholder;
            ManagedObjectPtr held(placeholder);
            placeholder->initialize(nullptr, id, 0);
            relationship->addDestinationWithoutUndo(placeholder);
            writeLog(LogCategoryGeneral, LogLevelVerbose,
                QStringLiteral("Adding %1 to %2 %3 relationship.").arg(braced(id), braced(destination->id()), transfer.name));
        }
    }
}
