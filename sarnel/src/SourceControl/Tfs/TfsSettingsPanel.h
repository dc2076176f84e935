#pragma once

#include "ManagedObjectPtr.h"
#include "SourceControl/SourceControlSettingsWidget.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TfsProvider;

// Edits the team-server connection and the choice between a generated workspace and an
// existing one. Every edit goes at once to the edited provider (a detached copy in edit-copy
// mode), so that it asks the server again; what is missing shows in the hint box.
class TfsSettingsPanel : public SourceControlSettingsWidget
{
    Q_OBJECT

public:
    TfsSettingsPanel(TfsProvider* provider, const QString& projectPath, bool editCopy, bool browseMode,
        QWidget* parent = nullptr);
    ~TfsSettingsPanel() override;

    bool validateSettings(QString& message) override;
    bool apply() override;

    TfsProvider* editedProvider() const;

private slots:
    void serverURLSet();
    void connectionPathSet();
    void connectionPortSet();
    void updateConnectionProtocol();
    void workspaceSet();
    void updateWorkspaceType();
    void populateAvailableWorkspacesCombo(const QStringList& workspaces);
    void updateGroupEnabledState();
    void updateAssistantHint(const QString& error = QString());
    void isWorkspaceValidForProject(const QStringList& mapped, const QStringList& unmapped);

private:
    TfsProvider* live() const;
    bool editsCopyOfLive() const;
    bool sameServer() const;
    void connectionChanged();
    void selectWorkspaceEntry(const QString& name);

    bool mBrowseMode;
    QString mProjectPath;
    ManagedObjectPtr mLiveProvider;
    ManagedObjectPtr mEditedProvider;
    bool mUpdatingWorkspaceType = false;

    QLineEdit* mServerEdit;
    QLineEdit* mPathEdit;
    QLineEdit* mPortEdit;
    QRadioButton* mHttpButton;
    QRadioButton* mHttpsButton;
    QGroupBox* mWorkspaceGroup;
    QRadioButton* mGenerateButton;
    QRadioButton* mExistingButton;
    QWidget* mWorkspaceRow;
    QComboBox* mWorkspaceCombo;
    QGroupBox* mHintBox;
    QLabel* mHintLabel;
};
