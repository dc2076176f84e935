/*
 * Offers a right-click menu that deletes the modulator a subclass reports, with modulator() asked
 * again when the entry is triggered.
 */
#include "Deck/ModulationDeckWidget.h"

#include "ManagedObject.h"
#include "UndoMacroScope.h"

#include <QCursor>
#include <QGraphicsSceneContextMenuEvent>
#include <QMenu>

QMenu* ModulationDeckWidget::createContextMenu()
{
    if (!modulator())
        return nullptr;
    auto* menu = new QMenu;
    QAction* remove = menu->addAction(tr("Remove Modulator"));
    connect(remove, &QAction::triggered, this, &ModulationDeckWidget::removeModulator);
    return menu;
}

void ModulationDeckWidget::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    // The menu has no parent, so this pointer frees it after exec() returns.
    const std::unique_ptr<QMenu> menu(createContextMenu());
    if (!menu) {
        // An ignored event can travel on to the item underneath.
        event->ignore();
        return;
    }
    event->accept();
    menu->exec(QCursor::pos());
}

void ModulationDeckWidget::removeModulator()
{
    ManagedObject* object = modulator();
    if (!object)
        return;
    // The macro is opened after the null test, so a call without a modulator opens none.
    UndoMacroScope scope(QStringLiteral("Remove Modulator"));
    object->deleteObject();
}
