#pragma once

#include <QAbstractListModel>
#include <QFrame>
#include <QMap>
#include <QPair>
#include <QPointer>

class QLineEdit;
class QListView;
class ManagedObject;
class Platform;
class Workspace;

// The project's platforms in the order of the names they had when they were added (then their ids),
// each shown as its name and, when that differs, its hardware type's name.
class PlatformsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    PlatformsModel(Workspace* workspace, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    Platform* platformAt(const QModelIndex& index) const;
    QModelIndex indexForPlatform(Platform* platform) const;

public slots:
    void addPlatform(ManagedObject* platform);
    void removePlatform(ManagedObject* platform);

private:
    int rowOf(const ManagedObject* platform) const;

    QMap<QPair<QString, QString>, Platform*> mPlatforms;
};

// The settings of one platform: output sub-directory, speaker mode and default encoding setting.
class PlatformDetailsEditor : public QFrame
{
    Q_OBJECT
public:
    explicit PlatformDetailsEditor(QWidget* parent = nullptr);

    void setPlatform(Platform* platform);
    Platform* platform() const;
    QLineEdit* subDirectoryEdit() const { return mSubDirectory.data(); }

public slots:
    void setSubDirectory();

private:
    QPointer<Platform> mPlatform;
    QPointer<QWidget> mContent;
    QPointer<QLineEdit> mSubDirectory;
};

// Stereo, 5.1 and 7.1 buttons setting a platform's speaker mode.
class PlatformSpeakerFormatEditor : public QWidget
{
    Q_OBJECT
public:
    PlatformSpeakerFormatEditor(Platform* platform, QWidget* parent = nullptr);

public slots:
    void updateForButtonChecked(int button);

private:
    QPointer<Platform> mPlatform;
};

// The platform list with its context menu beside the details of the selected platform.
class PlatformsEditor : public QFrame
{
    Q_OBJECT
public:
    PlatformsEditor(Workspace* workspace, QWidget* parent = nullptr);

    QListView* listView() const { return mList; }
    PlatformsModel* model() const { return mModel; }
    PlatformDetailsEditor* detailsEditor() const { return mDetails; }
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void addNewPlatform();
    void removeSelectedPlatform();
    void updateCurrentPlatform();

private:
    QPointer<Workspace> mWorkspace;
    PlatformsModel* mModel;
    QListView* mList;
    PlatformDetailsEditor* mDetails;
};
