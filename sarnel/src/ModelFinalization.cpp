// Inheritance along the super entities and resolution of the descriptions.
#include "Model.h"

#include "Entity.h"
#include "PropertyDescription.h"
#include "RelationshipDescription.h"

#include <QList>
#include <QSet>
#include <QtDebug>

namespace {

// The description of that name that the entity's index would give: the last one of the list.
template <typename Description>
Description* lastNamed(const QVector<Description*>& list, const QByteArray& name)
{
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        if ((*it)->name == name)
            return *it;
    }
    return nullptr;
}

// The super entity's properties go before the own ones, each unless the entity has one of its
// name already (an own property is kept whole); each of its relationships moves the own one of
// its name, completed by the super's, to the front, or puts a copy there. The lists are changed
// as copies and indexed once: one change at a time reindexed the entity for each description.
void inheritFrom(Entity* entity, const Entity* super)
{
    QVector<PropertyDescription*> properties = entity->properties();
    for (const PropertyDescription* property : super->properties()) {
        if (!lastNamed(properties, property->name))
            properties.prepend(new PropertyDescription(*property));
    }
    QVector<RelationshipDescription*> relationships = entity->relationships();
    for (const RelationshipDescription* relationship : super->relationships()) {
        if (RelationshipDescription* own = lastNamed(relationships, relationship->name)) {
            own->inheritUnset(*relationship);
            relationships.removeOne(own);
            relationships.prepend(own);
        } else {
            auto* copy = new RelationshipDescription(*relationship);
            copy->index = -1;
            relationships.prepend(copy);
        }
    }
    entity->setDescriptions(properties, relationships);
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
