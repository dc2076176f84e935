#pragma once

#include "ManagedObjectPtr.h"

#include <QPointer>
#include <QWidget>

class QComboBox;
class QVBoxLayout;
class SourceControlSettingsWidget;
class WorkspaceDataSet;

// The "Source Control" preferences page: which provider the project uses, with the provider's
// settings panel below the choice.
//
// Stand-in until the provider registry's page exists: the choice offers "None" and the provider
// the dialog hands over; no other provider can be chosen here yet.
class SourceControlSettings : public QWidget
{
    Q_OBJECT
public:
    SourceControlSettings(WorkspaceDataSet* dataSet, const QString& projectFolder, int flags, QWidget* parent = nullptr);
    ~SourceControlSettings() override;

    // Shows the provider and holds it while the page lives.
    void selectProvider(ManagedObject* provider);
    // The chosen provider; null while "None" is chosen.
    ManagedObject* currentProvider() const;
    // Commits the panel's edits to the provider; false without a panel or when the panel refuses.
    bool applySettings();

    QComboBox* providerList() const { return mProviders; }
    SourceControlSettingsWidget* settingsPanel() const;

private:
    void updatePanel();

    QPointer<WorkspaceDataSet> mDataSet;
    QString mProjectFolder;
    ManagedObjectPtr mProvider;
    QComboBox* mProviders;
    QVBoxLayout* mLayout;
    QPointer<SourceControlSettingsWidget> mPanel;
};
