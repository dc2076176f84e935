#pragma once

#include "Controls/ControlGraphicsWidget.h"

// A control that edits several properties at once (envelopes, panners): it owns its accessors,
// reports whether all of them are scoped in, and its context menu holds one submenu of
// property commands per accessor.
class MultiplePropertyControlGraphicsWidget : public ControlGraphicsWidget
{
    Q_OBJECT
public:
    explicit MultiplePropertyControlGraphicsWidget(QGraphicsItem* parent = nullptr);

    QList<PropertyAccessor*> propertyAccessors() const override { return mAccessors; }
    // Takes ownership and follows the accessor's scope and analogous values.
    void addPropertyAccessor(PropertyAccessor* accessor);
    void clearPropertyAccessors();
    // Scopes each property in where it is not (one step per gesture) and starts each edit.
    void beginValueChange();
    // True when every accessor is scoped in, also for none.
    bool isScopedIn() const;
    bool hasAnalogousValues() const;
    // The context menu, owned by the caller; entries per accessor, extras and the randomizer's
    // removal for the first accessor.
    QMenu* createContextMenu();

protected:
    virtual void updateControlForScopeChanged(bool allScopedIn) { Q_UNUSED(allScopedIn); }
    virtual void updateControlForAnalogousValuesChanged() {}
    virtual void addContextMenuExtras(QMenu* menu) { Q_UNUSED(menu); }
    virtual bool displayAutomationMenuForMousePosition(const QPointF& position)
    {
        Q_UNUSED(position);
        return true;
    }
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private slots:
    void triggerUpdateForScopeChanged();
    void triggerUpdateForAnalogousValuesChanged();

private:
    QList<PropertyAccessor*> mAccessors;
};
