#pragma once

#include "ManagedObjectPtr.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QVBoxLayout;
class SourceControlProvider;
class SourceControlSettingsWidget;
class WorkspaceDataSet;

// The choice of how the project integrates with source control: the providers on offer (None,
// the providers scripts register, Perforce, Team Foundation Server) and the chosen one's own
// settings panel. The page works on fresh provider objects of its own; its host decides what
// becomes of the chosen one.
class SourceControlSettings : public QWidget
{
    Q_OBJECT

public:
    enum Mode
    {
        PreferencesMode = 0,
        DepotDialogMode = 1,
    };

    SourceControlSettings(WorkspaceDataSet* dataSet, const QString& projectPath, int mode, QWidget* parent = nullptr);
    ~SourceControlSettings() override;

    // Shows the project's current provider in place of the page's own one of the same name.
    void setProvider(SourceControlProvider* provider);
    // Null for "None".
    SourceControlProvider* provider() const;
    bool validate(QString& hint);
    bool apply();

    QComboBox* providerCombo() const { return mCombo; }
    SourceControlSettingsWidget* settingsPanel() const { return mPanel; }

    // The preferences dialog's use of the page: detaches the project's provider while the
    // dialog is open, then applies the page and makes its provider the project's.
    static void beginPreferences(SourceControlSettings* page, WorkspaceDataSet* dataSet);
    static void endPreferences(SourceControlSettings* page, WorkspaceDataSet* dataSet);
    // The provider's settings description as logged: the values of its secret properties (a name holding
    // "password", "token" or "secret") blanked out.
    static QString loggedDescription(QObject* provider);
    // Whether closing the preferences writes the project's per-user state: only for a saved ".kavro" project.
    static bool writesPerUserState(const QString& projectFilePath);

signals:
    void providerChanged();
    void providerSettingsChanged();

private slots:
    void loadSettingsPanelForSourceControl(int index);
    void updateWorkspaceCheckoutOption();

private:
    void showPanel(int index, bool chosenByUser);
    void addProvider(const ManagedObjectPtr& provider);

    SourceControlSettingsWidget* mPanel = nullptr;
    WorkspaceDataSet* mDataSet;
    QVBoxLayout* mInnerLayout;
    QComboBox* mCombo;
    QCheckBox* mBuiltBanks = nullptr;
    QString mProjectPath;
    QList<ManagedObjectPtr> mProviders;
    int mMode;
};
