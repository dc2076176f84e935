#pragma once

#include "Controls/ControlContext.h"

#include <QGraphicsWidget>
#include <QList>

#include "PropertyAccessor.h"

class QGraphicsSceneContextMenuEvent;
class QMenu;

// The base of the controls that show and edit model properties: a graphics widget that carries
// the control context and hands its bulk-edit model and snapshot to the accessors it holds.
class ControlGraphicsWidget : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit ControlGraphicsWidget(QGraphicsItem* parent = nullptr);

    virtual QList<PropertyAccessor*> propertyAccessors() const = 0;
    // The property commands of one accessor: automation, the "Add Modulation" submenu and its
    // removal, "Flip To Faders" in the mixer and "Scope In" where the property can be scoped.
    virtual void addContextMenuActions(QMenu* menu, PropertyAccessor* accessor);

    void updateBulkEditModel(BulkEditModel* model) override;
    void updateSnapshot(Snapshot* snapshot) override;

protected:
    // The parts of the per-property entries, for controls that offer only some of them: the
    // property commands, "Flip To Faders" (where the mixer offers it) and the object's
    // "Scope In" (where the property can be scoped).
    void addParameterCommands(QMenu* menu, PropertyAccessor* accessor);
    void addFlipToFadersAction(QMenu* menu, PropertyAccessor* accessor);
    void addScopeInObjectAction(QMenu* menu, PropertyAccessor* accessor);
    // Runs the menu (taking ownership) at the event's point when it holds an entry worth
    // showing; otherwise, and without a menu, lets the event pass to the items below.
    static void showContextMenu(QMenu* menu, QGraphicsSceneContextMenuEvent* event);

private slots:
    // Each reads the accessor from the triggering action's data.
    void toggleFlipToFaders();
    void scopeInProperty();
    void scopeInObject();

private:
    PropertyAccessor* senderAccessor() const;
};
