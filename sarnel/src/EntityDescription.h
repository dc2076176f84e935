#pragma once

#include <QString>
#include <QVariant>

struct QMetaObject;

// What a model file says about one entity.
struct EntityDescription
{
    QString name;
    // The class registered under the entity's name, else the base managed-object class.
    const QMetaObject* classMetaObject = nullptr;
    bool isAbstract = false;
    bool isGlobal = false;
    bool isSingleton = false;
    // True for ordinary entities and for singletons marked "optional".
    bool optional = true;
    // A bool after finalisation, or an expression text.
    QVariant isLazyLoadSupported;
    // The file-path pattern text, or null when objects are embedded in another's file.
    QVariant filePath;
    bool isUndoSupported = true;
};

// Access to an entity's description.
class EntityDataInterface
{
public:
    virtual ~EntityDataInterface() = default;
    virtual const EntityDescription& entityDescription() const = 0;
};
