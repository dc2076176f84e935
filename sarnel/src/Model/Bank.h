#pragma once

#include <functional>

#include <QStringList>

#include "Model/WorkspaceItem.h"

#include <QDir>
#include <QSet>

class Platform;
class RuntimeBank;

// The unit a game loads: a named set of events built into one bank file per platform.
// Its name becomes the bank file's name, so it must be a plain file name.
class Bank : public WorkspaceItem
{
    Q_OBJECT
public:
    Q_INVOKABLE Bank() = default;
    ~Bank() override;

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
    ManagedObject* audioTable() const { return relationshipDestinations("audioTable").value(0); }
    void setAudioTable(ManagedObject* table) { addRelationshipDestination("audioTable", table); }
    RuntimeBank* runtimeBank() const { return mRuntimeBank; }

    // The plug-ins the bank's events use, with the events their event sounds play (to any
    // depth, each once).
    virtual QSet<ManagedObject*> usedPlugins() const;
    // The plug-ins among the graph-connected objects of the object's file.
    static QSet<ManagedObject*> pluginsInFileOf(const ManagedObject* object);

    // Makes sure every event of the bank is loaded before a build: in groups of `groupSize` events
    // (0: all at once), calling `groupLoaded` once each group's twins have joined the bank's.
    virtual void loadEvents(int groupSize = 0, const std::function<void()>& groupLoaded = {});
    // Writes the bank file for the platform through the twin and returns its result code
    // (0 for success). A name that is not a plain file name, or a platform sub-folder outside the
    // built-banks folder, is refused and nothing written.
    virtual int build(Platform* platform, int bankVersion, int exportFlags);
    // The runtime paths of the members the last build could not write (RuntimeBank::MembersMissing):
    // events or strips without a runtime object, and events holding an instrument the runtime
    // cannot make in this build.
    QStringList missingMembers() const { return mMissingMembers; }
    // The system's reason, and the bank file, when the last build could not write it; empty when
    // the failure was not one of writing.
    QString writeError() const;
    QString writeErrorFile() const;

    // The code build returns for a bank name that would leave the output folder.
    static constexpr int InvalidBankName = -2;
    // The code build returns for a platform whose sub-folder would leave the built-banks folder.
    static constexpr int InvalidOutputFolder = -3;

    QList<WorkspaceItem*> childItems() const override { return {}; }
    QString searchText() const override { return QString(); }

    void initialized() override;
    void destinationAdded(ManagedRelationshipChangeEvent* event) override;
    void destinationRemoved(ManagedRelationshipChangeEvent* event) override;
    void destinationMoved(ManagedRelationshipChangeEvent* event) override;

signals:
    void eventAdded(ManagedObject* event);
    void eventInserted(int index, ManagedObject* event);
    void eventRemoved(ManagedObject* event);
    void eventMoved(int from, int to);
    // The bank as a browser row: its audio table (row 0, when present), then its events.
    void workspaceItemInserted(int index, ManagedObject* item);
    void workspaceItemRemoved(ManagedObject* item);
    void workspaceItemMoved(int from, int to);

protected:
    virtual RuntimeBank* createRuntimeBank();
    // The bank file was written; the master bank adds its strings bank.
    virtual int afterBankWritten(const QDir& outputFolder) { return 0; }
    // Runs `work` on the thread the twins live on (the GUI thread) while the caller waits:
    // bank building calls from its own thread.
    static void onTwinThread(const std::function<void()>& work);

private:
    RuntimeBank* mRuntimeBank = nullptr;
    QStringList mMissingMembers;
};
