/*
 * Reverts the chosen submit items together with the items that depend on them, and holds helpers
 * that name an event by its path and run a tree's context menu. A revert widens the selection to
 * its closure, shows that list for confirmation, and then works through the same list, so what the
 * user agreed to is what is reverted. Item states follow the provider's cached stat after each
 * revert.
 */
#include "SubmitItemRevert.h"

#include "Entity.h"
#include "ExtendedMessageBox.h"
#include "ManagedObject.h"
#include "SourceControl/SourceControlDataSet.h"
#include "SourceControl/SourceControlProvider.h"
#include "SourceControl/SubmitItem.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QProgressDialog>
#include <QSet>

QList<SubmitItem*> revertClosure(const QList<SubmitItem*>& selected)
{
    QList<SubmitItem*> work = selected;
    QList<SubmitItem*> closure;
    QSet<SubmitItem*> seen;
    // Works as a queue, breadth first. Items may name each other as revert dependents: with A
    // selected, A naming B and B naming A, the closure is A, B, and the second A is skipped
    // through `seen`.
    while (!work.isEmpty()) {
        SubmitItem* item = work.takeFirst();
        if (!item || seen.contains(item))
            continue;
        seen.insert(item);
        closure.append(item);
        work.append(item->revertDependents().values());
    }
    return closure;
}

void revertSubmitItems(
    SourceControlDataSet* dataSet, const QList<SubmitItem*>& selected, const std::function<void()>& confirmed)
{
    const QList<SubmitItem*> closure = revertClosure(selected);
    if (closure.isEmpty())
        return;
    QStringList lines { QCoreApplication::translate("SubmitItemController",
        "Reverting will overwrite your changes to the following items:") };
    for (const SubmitItem* item : closure)
        lines.append(item->displayName());
    ExtendedMessageBox box;
    box.setWindowTitle(QStringLiteral("Revert"));
    box.setText(lines.join(QLatin1Char('\n')));
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    if (box.exec() != QMessageBox::Ok)
        return;
    if (confirmed)
        confirmed();
    // Without a data set or a current provider the loop below fails on its first item and shows
    // the warning.
    SourceControlProvider* provider = dataSet ? dataSet->currentSourceControlProvider() : nullptr;
    QProgressDialog progress;
    progress.setWindowTitle(QStringLiteral("Reverting items"));
    progress.setRange(0, closure.size());
    progress.show();
    int done = 0;
    for (SubmitItem* item : closure) {
        progress.setLabelText(QStringLiteral("Reverting \"%1\"").arg(item->displayName()));
        QString error;
        if (!provider || !provider->revert(item->key(), false, error)) {
            ExtendedMessageBox::warning(nullptr, QStringLiteral("Error"), QStringLiteral("Unable to revert \"%1\"").arg(item->key()));
            // Items handled before the failure stay reverted; the rest of the closure is left
            // untouched.
            return;
        }
        // No propagation is needed, since the closure already holds the revert dependents as
        // entries of their own.
        if (provider->cachedFileStat(item->key()).action == SourceControlFileStat::None)
            item->setSubmitState(SubmitItem::Reverted, false);
        progress.setValue(++done);
    }
}

QString eventDisplayPath(const ManagedObject* object)
{
    // Ends the recursion. An event "Intro" in folder "Music" below the master folder gives
    // "Music/Intro"; the master adds neither a name nor a slash.
    if (!object || (object->entity() && object->entity()->isOfType(QStringLiteral("MasterEventFolder"), true)))
        return QString();
    const ManagedObject* folder = object->relationshipDestinations("folder").value(0);
    QString path = eventDisplayPath(folder);
    if (!path.isEmpty())
        path += QLatin1Char('/');
    return path + object->stringPropertyValue("name");
}

void nameAfterEvent(SubmitItem* item)
{
    const ManagedObject* object = managedObjectOf(item);
    if (object && object->entity() && object->entity()->isOfType(QStringLiteral("MixerInput"), true)
        && !object->relationshipDestinations("output").isEmpty() && !object->relationshipDestinations("event").isEmpty())
        item->setDisplayName(eventDisplayPath(object->relationshipDestinations("event").first()));
}

bool runContextMenu(QEvent* event, const std::function<QMenu*()>& create)
{
    if (event->type() != QEvent::ContextMenu)
        return false;
    if (QMenu* menu = create()) {
        menu->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
        delete menu;
        event->accept();
    }
    // True even when no menu was made, so the caller treats the event as handled.
    return true;
}
