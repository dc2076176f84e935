#pragma once

#include "SourceControl/SourceControlOperation.h"
#include "SourceControl/SourceControlProvider.h"
#include "SourceControl/SourceControlSettingsWidget.h"

#include <QPointer>
#include <QVariant>

#include <memory>

class QLabel;
class SourceControlScriptSystem;

// One call of a function of a script-defined provider object, on the operation thread: the
// returned file stat objects become the operation's stats, a thrown value its error text.
class ScriptProviderOperation : public SourceControlOperation
{
public:
    ScriptProviderOperation(const QString& providerName, const QString& functionName, const QVariantList& arguments,
        SourceControlScriptSystem* scriptSystem);
    void execute() override;

    const QString& functionName() const { return mFunctionName; }

private:
    QString mProviderName;
    QString mFunctionName;
    QVariantList mArguments;
    SourceControlScriptSystem* mScriptSystem;
};

// A provider whose work a user script does: the script registers a provider object under a name
// with `sarnel.sourceControl.registerProvider`, and every request becomes a call of one of its
// functions in the provider's own script environment, with paths as file info objects and
// file stat objects back.
class ScriptBasedProvider : public SourceControlProvider
{
    Q_OBJECT

public:
    Q_INVOKABLE ScriptBasedProvider();
    ~ScriptBasedProvider() override;

    QString name() const override;
    void setName(const QString& name);
    QString settings() const;

    // Builds the provider's script environment for the data set that holds it and loads the
    // provider scripts into it; runs when the provider is bound to a project.
    void didInitialize() override;
    // Hands the stored settings to the provider object, once the provider's properties are read.
    void didLoad() override;
    SourceControlScriptSystem* scriptSystem() const { return mScriptSystem.get(); }

    // Direct calls of the provider object on the calling thread.
    Q_INVOKABLE virtual void setProjectRoot(const QString& path);
    void serializeSettings();
    QString repositoryPathPrefix() const override;
    QString separator() const override;
    QString description() const override { return {}; }

    // The script-side form of paths: a list of maps with the path ("/" added to a folder's),
    // the file type the project wants for it, and the prototype that prints it as its path.
    QVariant fileInfoList(const QStringList& paths) const;
    // A file stat object as a status record; missing fields take their defaults.
    static SourceControlFileStat fileStatFromMap(const QVariantMap& map);

    SourceControlSettingsWidget* createSettingsWidget(const QString& projectPath, bool editCopy, bool browseMode) override;

    unsigned int findFiles(const QString& repositoryPath) override;
    unsigned int depots() override { return 0; }
    unsigned int subDirectories(const QString&) override { return 0; }
    bool remove(const QString& path, QString& error) override;
    unsigned int remove(const QStringList&) override { return 0; }
    bool checkout(const QString& path, bool addWhenNotInRepository, QString& error) override;
    unsigned int checkout(const QStringList& paths, bool addWhenNotInRepository) override;
    bool revert(const QString& path, bool unchangedOnly, QString& error) override;
    unsigned int revert(const QStringList& paths, bool unchangedOnly) override;
    bool sync(const QStringList& paths, const QString& folder, QString& error) override;
    unsigned int sync(const QStringList& paths, const QString& folder) override;
    unsigned int lock(const QStringList& paths) override;
    unsigned int unlock(const QStringList& paths) override;
    bool printRevision(const QString& file, int revision, const QString& folder, QString& outPath, QString& error) override;
    unsigned int printRevision(const QStringList&, const QStringList&, const QList<int>&) override { return 0; }
    bool rename(const QString& source, const QString& target, QString& error) override;
    bool syncPreview(const QStringList& paths, const QString& folder, QStringList& added, QStringList& updated,
        QStringList& deleted, QString& error) override;
    bool pendingChanges(const QStringList& paths, QStringList& added, QStringList& edited, QStringList& deleted,
        QString& error) override;
    bool checkin(const QString& description, const QStringList& files, const QStringList& keptOpen,
        const QString& projectFile, QString& error) override;
    bool lockPendingChanges(const QStringList& paths, const QStringList& explicitlyLocked, const QString& projectFile,
        bool requirePending, QString& error) override;
    unsigned int unlockPendingChanges(const QStringList&, const QStringList&, const QString&) override { return 0; }
    bool unlockPendingChanges(const QStringList& paths, const QStringList& explicitlyLocked, const QString& projectFile,
        QString& error) override;
    bool printHeadRevision(const QStringList& files, const QString& folder, QStringList& outPaths, QString& error) override;
    bool fstatNow(const QStringList& paths, QString& error) override;
    unsigned int identifyLocalChanges(const QStringList& paths) override;
    unsigned int fstat(const QStringList& paths) override;
    unsigned int fstatInBackground(const QStringList& paths) override;
    unsigned int fstatEach(const QStringList& paths) override;

    // Runs print(path, revision, target) and waits; true when the script reported no error.
    bool print(const QString& path, int revision, const QString& targetPath, QString& error);

private slots:
    void emitFileRevertedWithDiskUpdate(const SourceControlFileStat& fileStat);
    void emitFileRevertedWithNoDiskUpdate(const SourceControlFileStat& fileStat);
    void removeFileIfUnmapped(const SourceControlFileStat& fileStat);

private:
    ScriptProviderOperation* operation(const QString& function, const QVariantList& arguments) const;
    // Runs the call and waits; its error text, its stats in the operation's order.
    QString runWaiting(const QString& function, const QVariantList& arguments, QList<SourceControlFileStat>* stats = nullptr);
    unsigned int queue(const QString& function, const QVariantList& arguments, bool inBackground = false);
    QVariant callDirect(const QString& function, const QVariantList& arguments = {}) const;

    std::unique_ptr<SourceControlScriptSystem> mScriptSystem;
};

// The settings panel of a script-defined provider: the controls its script describes, and a
// warning line the script fills through `sarnel.sourceControl.setProviderStatus`.
class ScriptSourceControlSettingsWidget : public SourceControlSettingsWidget
{
    Q_OBJECT

public:
    ScriptSourceControlSettingsWidget(ScriptBasedProvider* provider, QWidget* scriptControls, bool editCopy, bool browseMode);

    bool validateSettings(QString& message) override;
    bool apply() override;
    QLabel* warningLabel() const { return mWarning; }

public slots:
    void updateAssistantHint(const QString& providerName, const QString& error);
    void updateAssistantHint(const QString& providerName);

private:
    QPointer<ScriptBasedProvider> mProvider;
    QLabel* mWarning;
};

// Makes the model create ScriptBasedProvider objects for the entity of that name, so that a project
// read from its files is bound to its script's provider again.
void registerScriptBasedProviderClass();
