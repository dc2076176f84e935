#pragma once

#include "LightWeightMigrationPolicy.h"

#include <QMultiHash>
#include <QRegularExpression>
#include <QUuid>

#include <vector>

// One relationship whose links moved to the other side between two schema versions.
struct RelationshipEncodingTransfer
{
    // Relationship of the migrated object that receives the links.
    QString name;
    // Relationship of the other side's objects whose stored destinations are read.
    QString inverse;
    QString sourceType;
    QString destinationType;
    QString destinationFileFilter;
    QRegularExpression filter;
    // Receiving object's id to the id of each other-side object that listed it.
    QMultiHash<QUuid, QUuid> cache;
};

// A light-weight policy that also moves links stored on the other side of a relationship:
// it scans the other side's files once per step and adds the ids they list to the
// migrated object's relationship as placeholders.
class EncodingMethodMigrationPolicy : public LightWeightMigrationPolicy
{
    Q_OBJECT
public:
    Q_INVOKABLE EncodingMethodMigrationPolicy();
    ~EncodingMethodMigrationPolicy() override;

    void configure(QXmlStreamReader& xml) override;
    void migrateRelationships(ManagedObject* source, ManagedObject* destination, const MigrationMapping* mapping,
        MigrationContext& context) override;
    void finalize(MigrationContext& context) override;

    void addTransfer(const QString& name, const QString& inverse, const QString& sourceType,
        const QString& destinationType, const QString& destinationFileFilter);
    const std::vector<RelationshipEncodingTransfer>& transfers() const { return mTransfers; }
    bool isCacheReady() const { return mCacheReady; }
    // Empties the caches of the step (also when a step fails).
    void clearCaches();

protected:
    void initializeCacheData(MigrationContext& context);

private:
    std::vector<RelationshipEncodingTransfer> mTransfers;
    bool mCacheReady = false;
};
