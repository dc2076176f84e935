/*
 * Offers a submenu that starts a reference search for one selected return bus, using the slot
 * inherited from the base command.
 */
#include "Commands/FindSendsCommand.h"

#include "ManagedObject.h"

#include <QMenu>

FindSendsCommand::FindSendsCommand(const QList<ManagedObject*>& objects, QObject* parent)
    : FindReferencesCommand(objects, parent)
{
}

QString FindSendsCommand::text() const
{
    return tr("Find sends...");
}

bool FindSendsCommand::canExecute() const
{
    // Compares the exact class name, so a class derived from MixerReturn does not qualify, as it
    // would with qobject_cast.
    return objects().size() == 1 && objects().first()
        && qstrcmp(objects().first()->metaObject()->className(), "MixerReturn") == 0;
}

QAction* FindSendsCommand::createAction(QObject* parent)
{
    auto* menu = new QMenu(text(), qobject_cast<QWidget*>(parent));
    // Both entries call the same slot, so the sending action is what tells the scopes apart.
    for (const QString& scope : { tr("In Events"), tr("In Routing") })
        connect(menu->addAction(scope), &QAction::triggered, this, &FindReferencesCommand::executeForSender);
    menu->menuAction()->setEnabled(canExecute());
    return menu->menuAction();
}
