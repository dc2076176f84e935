#pragma once

#include "Controls/ControlContext.h"
#include "ManagedObjectPtr.h"

#include <QFrame>
#include <QMap>
#include <QPair>
#include <QWidget>

class ManagedObject;
class ProfilerSession;
class QLabel;
class QVBoxLayout;
class SnapshotEntryWidget;

// A snapshot and one of its recorded instances, compared by the snapshot's identity first.
struct SnapshotEntryKey
{
    ManagedObjectPtr snapshot;
    int instance = -1;

    bool operator<(const SnapshotEntryKey& other) const
    {
        if (snapshot.data() != other.snapshot.data())
            return snapshot.data() < other.snapshot.data();
        return instance < other.instance;
    }
};

// One active snapshot instance: "Name (A)" and its recorded intensity at the record position,
// drawn as a bar; it brightens as the instance starts and dims after it stops.
class SnapshotEntryWidget : public QWidget
{
    Q_OBJECT
public:
    SnapshotEntryWidget(ProfilerSession* session, const SnapshotEntryKey& key, QWidget* parent = nullptr);

    ManagedObject* snapshot() const { return mSnapshot.data(); }
    int instance() const { return mInstance; }
    bool isActive() const { return mActive; }
    float intensity() const { return mIntensity; }
    QLabel* nameLabel() const { return mName; }
    QLabel* valueLabel() const { return mValue; }

public slots:
    void updateName();
    void updateInstensity();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ManagedObjectPtr mSession;
    ManagedObjectPtr mSnapshot;
    int mInstance;
    bool mActive = false;
    float mIntensity = 0.0f;
    float mFadeIn = 0.0f;
    float mFadeOut = 0.0f;
    QLabel* mName;
    QLabel* mValue;
};

// The rows of the snapshot instances active at the session's record position, in the snapshot
// list's order and then by instance; it follows the session's playhead.
class SnapshotEntryList : public QFrame, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit SnapshotEntryList(QWidget* parent = nullptr);

    ProfilerSession* session() const;
    // The rows in layout order.
    QList<SnapshotEntryWidget*> rows() const;
    void updateEditorContext(EditorContext* context) override;

public slots:
    void updateEntries();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SnapshotEntryWidget* createRow(const SnapshotEntryKey& key);
    QList<ManagedObject*> snapshots() const;

    ManagedObjectPtr mSession;
    ManagedObjectPtr mTimeline;
    QVBoxLayout* mRows;
    QMap<SnapshotEntryKey, SnapshotEntryWidget*> mEntries;
};

// The "Snapshot Activity" section of the profiler's overview; disabled while no session is shown.
class ProfilerSnapshotsWidget : public QWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit ProfilerSnapshotsWidget(QWidget* parent = nullptr);

    SnapshotEntryList* entryList() const { return mList; }
    void updateEditorContext(EditorContext* context) override;

private:
    SnapshotEntryList* mList;
};
