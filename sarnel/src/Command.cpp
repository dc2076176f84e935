/*
 * Runs user commands and ties them to the widgets that offer them. addCommandAction parents a
 * command, lets it find its bulk-edit model and data set by walking up the widget chain, and only
 * then asks canExecute, whose answer may depend on that context. The free functions at the end
 * turn one object into the list of its bulk-edit equivalents.
 */
#include "Command.h"

#include "Analytics.h"
#include "BulkEditWatcher.h"
#include "BulkEditModel.h"
#include "EditorView.h"
#include "ManagedObject.h"
#include "ManagedObjectDataSet.h"
#include "Menu.h"

#include <QAction>
#include <QMainWindow>

Command::Command(Workspace* workspace, QObject* parent)
    : QObject(parent)
    , mWorkspace(workspace)
{
}

Command::~Command() = default;

void Command::execute()
{
    Analytics::sendEvent(QStringLiteral("command"), QStringLiteral("execute"),
        QString::fromLatin1(metaObject()->className()));
    doExecute();
}

bool Command::attemptToExecute()
{
    if (!canExecute())
        return false;
    execute();
    return true;
}

QAction* Command::createAction(QObject* parent)
{
    auto* action = new QAction(text(), parent);
    connect(action, &QAction::triggered, this, &Command::execute);
    // Menus holding command actions are built anew each time they show.
    action->setEnabled(canExecute());
    return action;
}

BulkEditModel* Command::bulkEditModel() const
{
    return mBulkEditModel.data();
}

ManagedObjectDataSet* Command::dataSet() const
{
    return mDataSet.data();
}

void Command::setContextFromWidget(QObject* start)
{
    // A menu's model is provisional: the walk goes on upwards, and an editor window found later
    // overwrites it and ends the search. If neither is met, the earlier context stays.
    for (QObject* current = start; current;) {
        if (auto* window = qobject_cast<QMainWindow*>(current)) {
            if (auto* view = qobject_cast<EditorView*>(window->centralWidget())) {
                mBulkEditModel = view->bulkEditModel();
                mDataSet = view->dataSet();
                break;
            }
        } else if (auto* menu = qobject_cast<Menu*>(current)) {
            mBulkEditModel = menu->bulkEditModel();
            mDataSet = nullptr;
        }
        QObject* parent = current->parent();
        // The walk stops at the first parent that is not a widget.
        current = parent && parent->isWidgetType() ? parent : nullptr;
    }
    for (BulkEditWatcher* watcher : qAsConst(mWatchers))
        watcher->setBulkEditModel(mBulkEditModel.data());
}

void Command::watchObject(ManagedObject* object)
{
    // The new watcher has no model until setContextFromWidget hands it one, so objects have to be
    // watched before the command is added to its widget.
    auto* watcher = new BulkEditWatcher(this);
    watcher->setTarget(object);
    mWatchers.insert(watcher);
}

bool Command::hasEquivalentObjects() const
{
    for (const BulkEditWatcher* watcher : mWatchers) {
        if (watcher->equivalentObjects().isEmpty())
            return false;
    }
    return true;
}

QAction* addCommandAction(QWidget* parent, Command* command, bool addWhenDisabled)
{
    command->setParent(parent);
    command->setContextFromWidget(parent);
    // A refused command has already been parented, so the widget still owns and later deletes it.
    if (!addWhenDisabled && !command->canExecute())
        return nullptr;
    QAction* action = command->createAction(parent);
    if (auto* menu = qobject_cast<Menu*>(parent))
        menu->addAction(action);
    else
        parent->addAction(action);
    return action;
}

QList<ManagedObject*> bulkEditEquivalentsIn(
    const BulkEditModel* model, ManagedObject* object, const QMetaObject& ofClass)
{
    QList<ManagedObject*> equivalents;
    if (!model || !object)
        return equivalents;
    const BulkEditResultPointer result = model->resultForObject(object);
    if (!result)
        return equivalents;
    for (ManagedObject* equivalent : result->equivalentObjects()) {
        // The class test is what makes the static_cast in Command::typedList valid. Null entries
        // and the object itself are dropped here, so the variant that appends the object lists it
        // once.
        if (equivalent && equivalent != object && equivalent->metaObject()->inherits(&ofClass))
            equivalents.append(equivalent);
    }
    return equivalents;
}

QList<ManagedObject*> withBulkEditEquivalentsIn(
    const BulkEditModel* model, ManagedObject* object, const QMetaObject& ofClass)
{
    QList<ManagedObject*> objects = bulkEditEquivalentsIn(model, object, ofClass);
    if (object)
        objects.append(object);
    return objects;
}
