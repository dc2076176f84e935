#pragma once

#include "Model/WorkspaceItem.h"

#include <QDir>

// The unit a game loads: a named set of events built into one bank file per platform.
// Its name becomes the bank file's name, so it must be a plain file name.
class Bank : public WorkspaceItem
{
    Q_OBJECT
public:
    Q_INVOKABLE Bank() = default;

    // True when the name can name a file inside the output folder: not empty, no path
    // separators, not "." or "..", no drive letter. Otherwise `error` says why.
    static bool isPlainFileName(const QString& name, QString* error = nullptr);
    // Refuses (and leaves the name) when it is not a plain file name.
    bool setBankName(const QString& name, QString* error = nullptr);

    QList<ManagedObject*> events() const { return relationshipDestinations("events"); }
    void addEvent(ManagedObject* event) { insertEvent(events().size(), event); }
    void insertEvent(int index, ManagedObject* event)
    {
        insertRelationshipDestination("events", index, event);
    }
    void removeEvent(ManagedObject* event) { removeRelationshipDestination("events", event); }
    bool dontLoopOptionEnabled() const { return boolPropertyValue("dontLoopOptionEnabled"); }

    // The files building writes: the name with ".bank" (the master bank adds its strings bank).
    virtual QStringList builtFileNames() const;
    // The bank file inside the output folder; empty, with the reason, when the name is not
    // a plain file name.
    QString bankFilePath(const QDir& outputFolder, QString* error = nullptr) const;
    // "bank:/" and the bank's name.
    QString lookupPath() const { return QStringLiteral("bank:/") + name(); }

    QList<WorkspaceItem*> childItems() const override { return {}; }
    QString searchText() const override { return QString(); }
};
