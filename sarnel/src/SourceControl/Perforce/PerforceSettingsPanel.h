#pragma once

#include "ManagedObjectPtr.h"
#include "SourceControl/SourceControlSettingsWidget.h"

class PerforceProvider;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

// Edits the Perforce connection and the choice between a generated client workspace and an
// existing one. Every edit goes at once to the edited provider (a detached copy when asked
// for), whose answers refill the user and workspace lists.
class PerforceSettingsPanel : public SourceControlSettingsWidget
{
    Q_OBJECT

public:
    PerforceSettingsPanel(PerforceProvider* provider, const QString& projectPath, bool editCopy, bool browseMode,
                          QWidget* parent = nullptr);
    ~PerforceSettingsPanel() override;

    bool validateSettings(QString& hint) override;
    bool apply() override;

    PerforceProvider* editedProvider() const;

    // The captions and values of the character encodings offered.
    static QList<QPair<QString, QString>> characterEncodings();

private slots:
    void p4PortSet();
    void p4HostSet();
    void p4CharsetSet();
    void p4UserSet();
    void p4PasswordSet();
    void p4WorkspaceSet(const QString& name);
    void updateGroupEnabledState();
    void updateAssistantHint(const QString& error = QString());
    void populateAvailableUsersCombo(const QStringList& users);
    void populateAvailableClientsCombo(const QStringList& clients);
    void checkIfWorkspaceIsMapped();
    void isWorkspaceValidForProject(const QStringList& mapped, const QStringList& unmapped);

private:
    PerforceProvider* live() const;
    bool sameConnection(bool includeUser) const;
    void clearWorkspaceBox();

    QString mProjectPath;
    ManagedObjectPtr mLiveProvider;
    ManagedObjectPtr mEditedProvider;

    QLineEdit* mServerEdit;
    QLineEdit* mHostEdit;
    QComboBox* mCharsetCombo;
    QComboBox* mUserCombo;
    QLineEdit* mPasswordEdit;
    QGroupBox* mWorkspaceGroup;
    QRadioButton* mGenerateButton;
    QRadioButton* mExistingButton;
    QWidget* mWorkspaceRow;
    QComboBox* mWorkspaceCombo;
    QGroupBox* mHintBox;
    QLabel* mHintLabel;
};
