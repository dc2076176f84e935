/*
 * Turns a relationship as read from a schema into one whose names are replaced by what they refer
 * to. Resolution first fills the gaps with defaults, then looks up the index through the owner and
 * the entities through the owner's model. The order matters: the inverse is looked up on the
 * destination entity, so the destination has to be found first.
 */
#include "RelationshipDescription.h"

#include "Entity.h"
#include "Model.h"

#include <QRegularExpression>

RelationshipDescription RelationshipDescription::defaults(const QByteArray& name)
{
    RelationshipDescription description;
    description.name = name;
    description.nullifyBehavior = NullifyBehavior::Sever;
    description.ordering = Ordering::None;
    description.storageType = StorageType::Persistent;
    description.encodingMethod = EncodingMethod::None;
    description.copyBehavior = CopyBehavior::None;
    description.loadingMethod = LoadingMethod::OnLoad;
    return description;
}

void RelationshipDescription::inheritUnset(const RelationshipDescription& other)
{
    // An inverse name written empty counts as unset here, while the QString attributes below test
    // for null, so one written empty blocks inheritance.
    if (inverseName.isEmpty())
        inverseName = other.inverseName;
    if (nullifyBehavior == NullifyBehavior::Invalid)
        nullifyBehavior = other.nullifyBehavior;
    if (cardinality == Cardinality::Invalid)
        cardinality = other.cardinality;
    if (ordering == Ordering::Invalid)
        ordering = other.ordering;
    if (storageType == StorageType::Invalid)
        storageType = other.storageType;
    if (encodingMethod == EncodingMethod::Invalid)
        encodingMethod = other.encodingMethod;
    if (copyBehavior == CopyBehavior::Invalid)
        copyBehavior = other.copyBehavior;
    if (loadingMethod == LoadingMethod::Invalid)
        loadingMethod = other.loadingMethod;
    if (destinationType.isNull())
        destinationType = other.destinationType;
    if (autoGenerate.isNull())
        autoGenerate = other.autoGenerate;
    if (isRequired.isNull())
        isRequired = other.isRequired;
}

void RelationshipDescription::resolve(const Entity& owner)
{
    // Any merge with another description has to happen before this: once the defaults are in,
    // inheritUnset finds those enumerations set and passes over them.
    inheritUnset(defaults(name));
    index = owner.relationshipIndex(name);

    // An absent attribute is a null variant, reads as empty text and becomes false. Other text is
    // kept as a predicate, so "a and b" is stored as "a && b"; a value that is already a bool is
    // left alone.
    if (isRequired.userType() != QMetaType::Bool) {
        QString text = isRequired.toString();
        if (text.isEmpty() || text == QLatin1String("false")) {
            isRequired = false;
        } else if (text == QLatin1String("true")) {
            isRequired = true;
        } else {
            text.replace(QLatin1String(" and "), QLatin1String(" && "));
            text.replace(QLatin1String(" or "), QLatin1String(" || "));
            isRequired = text;
        }
    }

    const Model* model = owner.model();
    destinationEntity = model ? model->entity(destinationType) : nullptr;

    inverse = nullptr;
    if (destinationEntity)
        inverse = destinationEntity->relationshipDescription(inverseName);

    autoGenerateEntity = nullptr;
    autoGeneratePath = QByteArray();
    if (!autoGenerate.isEmpty()) {
        // "Path(x/y)" yields the path x/y and no entity; text without this form is taken as an
        // entity name.
        static const QRegularExpression pathForm(QStringLiteral("Path\\((.*)\\)"));
        const QRegularExpressionMatch match = pathForm.match(autoGenerate);
        if (match.hasMatch())
            autoGeneratePath = match.captured(1).toLatin1();
        else if (model)
            autoGenerateEntity = model->entity(autoGenerate);
    }

    typeOrderingEntities.clear();
    const QStringList parts = typeOrdering.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Each non-empty part adds one entry, so positions follow the text: without a model, "A, B"
    // gives two null entries.
    for (const QString& part : parts)
        typeOrderingEntities.append(model ? model->entity(part.trimmed()) : nullptr);
}

bool RelationshipDescription::hasRequiredExpression() const
{
    return isRequired.userType() == QMetaType::QString;
}
