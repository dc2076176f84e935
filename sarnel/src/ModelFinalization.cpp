// Inheritance along the super entities and resolution of the descriptions.
#include "Model.h"

#include "Entity.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"

#include <QList>
#include <QSet>
#include <QtDebug>

namespace {

void inheritFrom(Entity* entity, const Entity* super)
{
    for (const PropertyDescription* property : super->properties()) {
        // Properties are replaced whole: an own property of the same name stays unchanged.
        if (entity->propertyIndex(property->name) < 0)
            entity->prependProperty(new PropertyDescription(*property));
    }
    for (const RelationshipDescription* relationship : super->relationships()) {
        if (RelationshipDescription* own = entity->relationshipDescription(relationship->name)) {
            own->inheritUnset(*relationship);
            entity->moveRelationshipToFront(own);
        } else {
            auto* copy = new RelationshipDescription(*relationship);
            copy->index = -1;
            entity->moveRelationshipToFront(copy);
        }
    }
}

} // namespace

void Model::finalize()
{
    // An entity inherits only after all of its super entities have.
    QList<Entity*> queue = mEntities.values();
    QSet<Entity*> done;
    int waitingInARow = 0;
    while (!queue.isEmpty()) {
        Entity* entity = queue.takeFirst();
        bool ready = true;
        for (const Entity* super : entity->superEntities()) {
            if (super->model() == this && !done.contains(const_cast<Entity*>(super))) {
                ready = false;
                break;
            }
        }
        if (!ready) {
            queue.append(entity);
            // A full turn without progress means the super entities form a cycle.
            if (++waitingInARow > queue.size()) {
                qWarning("Model %s: super entities form a cycle; inheritance stopped.", qPrintable(mName));
                break;
            }
            continue;
        }
        waitingInARow = 0;
        for (const Entity* super : entity->superEntities())
            inheritFrom(entity, super);
        done.insert(entity);
    }

    for (Entity* entity : qAsConst(mEntities)) {
        EntityDescription& description = entity->description();
        const QVariant& lazy = description.isLazyLoadSupported;
        if (lazy.userType() != QMetaType::Bool) {
            const QString text = lazy.toString();
            if (text.isEmpty() || text == QLatin1String("false"))
                description.isLazyLoadSupported = false;
            else if (text == QLatin1String("true"))
                description.isLazyLoadSupported = true;
        }
    }
    resolveDescriptions();
}

void Model::resolveDescriptions()
{
    for (Entity* entity : qAsConst(mEntities)) {
        for (PropertyDescription* property : entity->properties())
            property->resolve(*entity);
        for (RelationshipDescription* relationship : entity->relationships())
            relationship->resolve(*entity);
    }
}
