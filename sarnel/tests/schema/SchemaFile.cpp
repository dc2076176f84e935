/*
 * Loads a schema model and its includes into one flat entity list plus a name index, then answers
 * questions about inheritance and relationships from them. Reading recurses through include
 * elements, so each file adds to the same list and index. Cycle detection runs once all files are
 * in, because a super entity may be defined after the entities that name it. The inheritance
 * queries look names up in the index, and the relationship merge relies on the recorded cycles to
 * end its recursion, so a successful read has to come first.
 */
#include "SchemaFile.h"

#include <QFile>
#include <QSet>
#include <QXmlStreamReader>

bool schemaFileTruth(const QString& text)
{
    // Text outside the two false spellings counts as true, so an isSingleton of "optional" passes
    // here as well, while " FALSE " is trimmed and lowered to false.
    const QString t = text.trimmed().toLower();
    return !(t.isEmpty() || t == QLatin1String("0") || t == QLatin1String("false"));
}

QStringList SchemaEntity::superEntities() const
{
    QStringList result;
    for (const QString& part : value(QStringLiteral("superEntity")).split(QLatin1Char(','))) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            result << trimmed;
    }
    return result;
}

bool SchemaEntity::isAbstract() const { return schemaFileTruth(value(QStringLiteral("isAbstract"))); }
bool SchemaEntity::isGlobal() const { return schemaFileTruth(value(QStringLiteral("isGlobal"))); }
bool SchemaEntity::isSingleton() const { return schemaFileTruth(value(QStringLiteral("isSingleton"))); }

bool SchemaEntity::isOptionalSingleton() const
{
    return value(QStringLiteral("isSingleton")) == QLatin1String("optional");
}

bool SchemaEntity::isLazyLoadSupported() const
{
    return value(QStringLiteral("isLazyLoadSupported")) == QLatin1String("true");
}

bool SchemaEntity::isUndoSupported() const
{
    // Undo is on unless the exact text "false" is written, so an absent attribute means supported.
    return value(QStringLiteral("isUndoSupported")) != QLatin1String("false");
}

int SchemaEntity::count(const QString& tag) const
{
    int n = 0;
    for (const SchemaMember& member : members)
        n += member.tag == tag ? 1 : 0;
    return n;
}

static QHash<QString, QString> attributesOf(const QXmlStreamReader& xml)
{
    QHash<QString, QString> result;
    for (const QXmlStreamAttribute& attribute : xml.attributes())
        result.insert(attribute.name().toString(), attribute.value().toString());
    return result;
}

bool SchemaFile::read(const QString& path, QString* error)
{
    entities.clear();
    mIndex.clear();
    mCycles.clear();
    if (!readFile(path, false, error))
        return false;
    for (const SchemaEntity& e : entities) {
        for (const QString& super : e.superEntities()) {
            // With A naming B and B naming A, the search from B reaches A, so A is recorded. An
            // entity that only leads into a loop is not recorded, as none of its supers reaches it
            // again.
            if (isA(super, e.name()))
                mCycles << e.name();
        }
    }
    return true;
}

bool SchemaFile::readFile(const QString& path, bool isInclude, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open %1").arg(path);
        return false;
    }
    QXmlStreamReader xml(&file);
    bool sawModel = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString tag = xml.name().toString();
        if (tag == QLatin1String("model")) {
            // Name and root come from the top file only; an include's model element merely
            // satisfies the check at the end.
            if (!isInclude) {
                modelName = xml.attributes().value(QLatin1String("name")).toString();
                rootEntity = xml.attributes().value(QLatin1String("rootEntity")).toString();
            }
            sawModel = true;
        } else if (tag == QLatin1String("include")) {
            const QString included = xml.attributes().value(QLatin1String("path")).toString();
            if (!readFile(included, true, error))
                return false;
        } else if (tag == QLatin1String("entity")) {
            SchemaEntity entity;
            entity.attributes = attributesOf(xml);
            while (xml.readNextStartElement()) {
                const QString child = xml.name().toString();
                if (child == QLatin1String("property") || child == QLatin1String("relationship")
                    || child == QLatin1String("relationship-override")) {
                    entity.members.append(SchemaMember{child, attributesOf(xml)});
                } else {
                    entity.unknownChildren << child;
                }
                // Moves to the child's end tag; otherwise that tag would make the next
                // readNextStartElement return false and the remaining siblings would be lost.
                xml.skipCurrentElement();
            }
            if (mIndex.contains(entity.name())) {
                *error = QStringLiteral("entity %1 is defined twice").arg(entity.name());
                return false;
            }
            // The size before the append is the new entity's position. Positions stay valid while
            // the vector grows, where pointers would not.
            mIndex.insert(entity.name(), entities.size());
            entities.append(entity);
        }
    }
    if (xml.hasError()) {
        *error = QStringLiteral("%1:%2: %3").arg(path).arg(xml.lineNumber()).arg(xml.errorString());
        return false;
    }
    if (!sawModel) {
        *error = QStringLiteral("%1 has no model element").arg(path);
        return false;
    }
    return true;
}

const SchemaEntity* SchemaFile::entity(const QString& name) const
{
    const auto it = mIndex.constFind(name);
    // The pointer goes into the entities vector and lasts until the next read.
    return it == mIndex.constEnd() ? nullptr : &entities[*it];
}

bool SchemaFile::isA(const QString& name, const QString& base) const
{
    QSet<QString> seen;
    QStringList pending{name};
    while (!pending.isEmpty()) {
        const QString current = pending.takeFirst();
        if (current == base)
            return true;
        // Keeps a loop from running forever and expands a shared super entity once.
        if (seen.contains(current))
            continue;
        seen.insert(current);
        if (const SchemaEntity* e = entity(current))
            pending << e->superEntities();
    }
    return false;
}

QStringList SchemaFile::inheritanceCycles() const
{
    return mCycles;
}

QHash<QString, EffectiveRelationship>
SchemaFile::effectiveRelationships(const QString& name, QStringList* problems) const
{
    QHash<QString, EffectiveRelationship> result;
    const SchemaEntity* e = entity(name);
    // An entity on a cycle yields nothing, which is what ends the recursion for it and for
    // entities deriving from it.
    if (!e || mCycles.contains(name))
        return result;
    // Supers merge in listed order, so a later one replaces an equally named relationship of an
    // earlier one without a problem entry.
    for (const QString& super : e->superEntities()) {
        const auto inherited = effectiveRelationships(super, problems);
        for (auto it = inherited.constBegin(); it != inherited.constEnd(); ++it)
            result.insert(it.key(), it.value());
    }
    for (const SchemaMember& member : e->members) {
        if (member.tag == QLatin1String("relationship")) {
            if (result.contains(member.name()))
                problems->append(QStringLiteral("%1.%2 is declared again instead of overridden")
                                     .arg(name, member.name()));
            result.insert(member.name(), EffectiveRelationship{name, member.attributes});
        } else if (member.tag == QLatin1String("relationship-override")) {
            auto it = result.find(member.name());
            if (it == result.end()) {
                problems->append(QStringLiteral("%1 overrides %2, which no super entity defines")
                                     .arg(name, member.name()));
                continue;
            }
            // Given an inherited cardinality of "tomany" and an override holding only
            // destinationType, the result keeps "tomany" and takes the new destination.
            for (auto a = member.attributes.constBegin(); a != member.attributes.constEnd(); ++a)
                it->attributes.insert(a.key(), a.value());
            it->declaringEntity = name;
        }
    }
    return result;
}
