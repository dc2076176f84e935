#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>

class ControlSurfaceBinding;
class ControlSurfaceBindingsController;

// A named on/off state of the layout (a mode switch), readable as the property "checked".
class EditStateFlag : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool checked READ isChecked WRITE setChecked NOTIFY checkedChanged)
public:
    using QObject::QObject;

    bool isChecked() const { return mChecked; }

public slots:
    // Emits checkedChanged also when the value is unchanged.
    void setChecked(bool checked);

signals:
    void checkedChanged(bool checked);

private:
    bool mChecked = false;
};

// What a surface's layout and delegates share while it is used: named flags, held modifiers,
// the strip count and the settings the value delegates read.
class ControlSurfaceEditState : public QObject
{
    Q_OBJECT
public:
    enum Modifier { ModifierControl = 0, ModifierShift = 1 };

    using QObject::QObject;

    ControlSurfaceBindingsController* bindingsController() const { return mBindingsController; }
    void setBindingsController(ControlSurfaceBindingsController* c) { mBindingsController = c; }
    // Every binding of the surface, through its controller; empty before one exists.
    QList<ControlSurfaceBinding*> allBindings() const;

    // A new flag filed under the name; a flag filed there before is forgotten, not deleted.
    EditStateFlag* createFlag(const QString& name);
    EditStateFlag* flag(const QString& name) const { return mFlags.value(name); }

    bool isModifierPressed(int modifier) const { return mModifierCounts.value(modifier) > 0; }
    // Counts presses, so two controls on one modifier report one press and one release.
    void setModifierPressed(int modifier, bool pressed);

    int stripCount = 0;
    int valueTextLength = 6;
    int coarseStepCount = 400;
    int fineStepCount = 2000;
    int ticksPerStep = 20;

signals:
    void modifierPressed(int modifier, bool pressed);

private:
    ControlSurfaceBindingsController* mBindingsController = nullptr;
    QHash<QString, EditStateFlag*> mFlags;
    QMap<int, int> mModifierCounts;
};
