#pragma once

#include "Model/Folder.h"

class Tag;

// A folder of the tag browser; its items are stored inside its own file.
class TagFolder : public Folder
{
    Q_OBJECT
public:
    Q_INVOKABLE TagFolder() = default;

    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;
    void destinationMoved(ManagedRelationshipChangeEvent* event) override;

signals:
    void tagAdded(Tag* tag);
    void tagInserted(int index, Tag* tag);
    void tagRemoved(Tag* tag);
    void tagMoved(int from, int to);

protected:
    QString subFolderEntityName() const override { return QStringLiteral("TagFolder"); }
};

// The root of the tag browser, named "Master" when made; every tag and tag folder of the
// project is stored in its file.
class MasterTagFolder : public TagFolder
{
    Q_OBJECT
public:
    Q_INVOKABLE MasterTagFolder() = default;

    void objectCreated() override { setName(QStringLiteral("Master")); }
};
