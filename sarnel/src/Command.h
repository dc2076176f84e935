#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>

class BulkEditModel;
class BulkEditWatcher;
class ManagedObject;
class ManagedObjectDataSet;
class QAction;
class QWidget;
class Workspace;

// A user operation behind a menu entry, a window request or a script call: its text, whether it
// can run now and its work. It learns its context (bulk-edit model and data set) from the widget
// chain it was added to. One command is one undo step.
class Command : public QObject
{
    Q_OBJECT
public:
    explicit Command(Workspace* workspace = nullptr, QObject* parent = nullptr);
    ~Command() override;

    // The project the command works on, when it was made for one.
    Workspace* workspace() const { return mWorkspace; }
    // The outcome of the last run of commands that report one.
    bool succeeded() const { return mSucceeded; }

    virtual QString text() const = 0;
    // A new action owned by `parent`: the command's text, running the command when triggered,
    // enabled as `canExecute` answers now.
    virtual QAction* createAction(QObject* parent);
    virtual bool canExecute() const = 0;

    // Records the bulk-edit model and data set of the nearest editor window above `start`, else
    // the bulk-edit model of a menu on the way; hands the model to the watchers.
    void setContextFromWidget(QObject* start);
    BulkEditModel* bulkEditModel() const;
    ManagedObjectDataSet* dataSet() const;

    // Follows the bulk-edit equivalents of `object` with a watcher owned by the command.
    void watchObject(ManagedObject* object);
    const QSet<BulkEditWatcher*>& watchers() const { return mWatchers; }
    // True when every watcher has equivalent objects (or there is no watcher).
    bool hasEquivalentObjects() const;

    // The equivalents of `object` of class T in the context bulk-edit model, without or with the
    // object itself (appended last).
    template <typename T> QList<T*> bulkEditEquivalents(ManagedObject* object) const
    {
        return typedList<T>(bulkEditEquivalentsIn(bulkEditModel(), object, T::staticMetaObject));
    }
    template <typename T> QList<T*> withBulkEditEquivalents(ManagedObject* object) const
    {
        return typedList<T>(withBulkEditEquivalentsIn(bulkEditModel(), object, T::staticMetaObject));
    }

public slots:
    // Reports the command to usage statistics, then does its work; does not ask canExecute.
    void execute();
    // Executes only when the command can; returns whether it ran.
    bool attemptToExecute();

protected:
    virtual void doExecute() = 0;
    void setSucceeded(bool succeeded) { mSucceeded = succeeded; }

private:
    template <typename T> static QList<T*> typedList(const QList<ManagedObject*>& objects)
    {
        QList<T*> typed;
        for (ManagedObject* object : objects)
            typed.append(static_cast<T*>(object));
        return typed;
    }

    QSet<BulkEditWatcher*> mWatchers;
    QPointer<BulkEditModel> mBulkEditModel;
    QPointer<ManagedObjectDataSet> mDataSet;
    Workspace* mWorkspace;
    bool mSucceeded = false;
};

// The objects the bulk-edit model treats as equivalent to `object` that are of the class, in the
// model's order, the object itself not among them; empty without a model or a result for it.
QList<ManagedObject*> bulkEditEquivalentsIn(
    const BulkEditModel* model, ManagedObject* object, const QMetaObject& ofClass);
// The same with the object itself appended; the object alone without a model.
QList<ManagedObject*> withBulkEditEquivalentsIn(
    const BulkEditModel* model, ManagedObject* object, const QMetaObject& ofClass);

// Parents the command to the widget or menu, gives it its context and adds its action there;
// a command that cannot run adds nothing (unless asked to) and gives null.
QAction* addCommandAction(QWidget* parent, Command* command, bool addWhenDisabled = false);
