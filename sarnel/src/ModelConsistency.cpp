// Report of relationship definitions that can lose data.
#include "Model.h"

#include "Entity.h"
#include "RelationshipDescription.h"

#include <QStringList>

namespace {

QString label(const Entity* entity, const RelationshipDescription* relationship)
{
    return QStringLiteral("%1.%2").arg(entity->name(), QString::fromLatin1(relationship->name));
}

QString withInverse(const QString& label, const RelationshipDescription* relationship)
{
    return label
        + QStringLiteral(" <-> %1.%2")
              .arg(relationship->destinationType, QString::fromLatin1(relationship->inverseName));
}

void appendGroup(QStringList& lines, const QString& heading, const QStringList& entries)
{
    // An empty group adds no heading either, so a model without findings leaves the report empty,
    // which checkConsistency reads as success.
    if (entries.isEmpty())
        return;
    lines.append(heading);
    for (const QString& entry : entries)
        lines.append(QStringLiteral("    ") + entry);
}

QString plural(const QStringList& entries)
{
    return entries.size() == 1 ? QStringLiteral("relationship") : QStringLiteral("relationships");
}

} // namespace

// Returns true only when no group has an entry. Every finding counts, even a relationship that
// merely has no inverse, and whatever `report` held before is replaced.
bool Model::checkConsistency(QString& report) const
{
    QStringList lostData;
    QStringList mixedGlobal;
    QStringList noInverse;
    QStringList cyclicCascade;

    for (const Entity* entity : mEntities) {
        for (const RelationshipDescription* relationship : entity->relationships()) {
            QString entry = label(entity, relationship);
            const RelationshipDescription* inverse = relationship->inverse;
            // An inverse that is named but not resolved to a description counts as missing too,
            // and the entry then keeps its short label without the "<->" part.
            if (relationship->inverseName.isEmpty() || !inverse)
                noInverse.append(entry);
            else
                entry = withInverse(entry, relationship);

            // A link is kept if either side of the pair encodes it, so None on one side and Embed
            // on the other passes. None with no inverse is listed here as well as under noInverse.
            if (relationship->encodingMethod == EncodingMethod::None
                && !(inverse && inverse->encodingMethod != EncodingMethod::None))
                lostData.append(entry);

            // The destination entity may be null, and the global comparison is then skipped. Only
            // embedding is tested for the mix.
            const Entity* destination = relationship->destinationEntity;
            if (relationship->encodingMethod == EncodingMethod::Embed && destination
                && entity->isGlobal() != destination->isGlobal())
                mixedGlobal.append(entry);
        }
    }

    for (const Entity* entity : mEntities) {
        for (const RelationshipDescription* relationship : entity->relationships()) {
            QString entry = label(entity, relationship);
            if (!relationship->inverseName.isEmpty())
                entry = withInverse(entry, relationship);
            const RelationshipDescription* inverse = relationship->inverse;
            // Both sides must cascade: a one-way cascade from owner to part is not listed. The
            // test is made from each relationship's own side, so a pair whose two sides name each
            // other gives two entries.
            if (relationship->nullifyBehavior == NullifyBehavior::Cascade && inverse
                && inverse->nullifyBehavior == NullifyBehavior::Cascade)
                cyclicCascade.append(entry);
        }
    }

    QStringList lines;
    appendGroup(lines, QStringLiteral("Warning: Potential lost of %1:").arg(plural(lostData)), lostData);
    appendGroup(lines,
        QStringLiteral("Warning: Potential encoding issue of mixed global and local entity type:"),
        mixedGlobal);
    appendGroup(lines, QStringLiteral("Warning: The following relationship has no inverse:"), noInverse);
    appendGroup(lines,
        QStringLiteral("Warning: Cyclic cascading nullify %1 detected:").arg(plural(cyclicCascade)),
        cyclicCascade);
    report = lines.join(QLatin1Char('\n'));
    return report.isEmpty();
}
