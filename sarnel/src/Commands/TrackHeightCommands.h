#pragma once

#include "SelectionCommand.h"

#include <QPointer>

class ManagedObject;

// The preset track heights, ascending.
class TrackResizePreset
{
    Q_GADGET
public:
    enum Size
    {
        Smallest = 28,
        Small = 65,
        Medium = 100,
        Large = 200,
        Largest = 300
    };
    Q_ENUM(Size)

    // The preset `step` (+1 or -1) places from `height`: a height between two presets counts
    // from the lower one, so it steps down to the lower and up past the higher one.
    static int step(int height, int step);
};

// "Resize Track(s)": a submenu of the preset heights for the owner's selected tracks, or for all of
// its tracks but the master track (whose automation lanes are included).
class ResizeTracksCommand : public Command
{
    Q_OBJECT
public:
    ResizeTracksCommand(ManagedObject* owner, bool selectedOnly, QObject* parent = nullptr);

    QList<ManagedObject*> tracks() const;
    QString text() const override;
    bool canExecute() const override;
    QAction* createAction(QObject* parent) override;

public slots:
    void executeForSender();

protected:
    // The submenu's entries do the work.
    void doExecute() override { }

private:
    QPointer<ManagedObject> mOwner;
    bool mSelectedOnly;
};

// "Increase/Decrease Track Height": steps the selected tracks, else all of the owner's tracks, one
// preset up or down at once; view heights are not undoable.
class ChangeTrackHeightCommand : public SelectionCommand
{
public:
    ChangeTrackHeightCommand(
        const QList<ManagedObject*>& objects, ManagedObject* owner, bool increase, QObject* parent = nullptr);
    QString text() const override;
    bool canExecute() const override;

protected:
    void doExecute() override;

private:
    QPointer<ManagedObject> mOwner;
    bool mIncrease;
};
