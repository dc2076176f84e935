#pragma once

#include "ManagedObjectPtr.h"

#include <QWidget>

class ManagedObject;
class Platform;
class QComboBox;
class Workspace;

// "Platform" and a choice of the project's platforms; choosing one makes it the active
// platform (an undoable edit), and the choice follows the active platform however it changes.
class PlatformsSelectorComboBox : public QWidget
{
    Q_OBJECT
public:
    explicit PlatformsSelectorComboBox(Workspace* workspace, QWidget* parent = nullptr);
    ~PlatformsSelectorComboBox() override;

    QComboBox* comboBox() const { return mComboBox; }

public slots:
    void setActivePlatformForIndex(int index);
    void updateActivePlatform(Platform* platform);
    void refreshPlatforms();

private:
    ManagedObject* projectSettings() const;

    ManagedObjectPtr mWorkspace;
    QComboBox* mComboBox;
};
