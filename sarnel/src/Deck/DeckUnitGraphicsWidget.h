#pragma once

#include "Controls/ControlContext.h"

#include <QGraphicsWidget>
#include <QMap>
#include <QSet>

class BulkEditWatcher;
class DeckPanel;
class DeckPanelsLayout;
class ManagedObject;
class QGraphicsLinearLayout;
class SimpleButtonGraphicsWidget;

enum DeckUnitOption
{
    Vertical = 1,
    NoPanelSeparators = 2,
    NoBackground = 4,
    CollapsibleUnit = 16,
};

// The tab on a unit's side that opens and closes a drawer. The open state of a stored drawer
// lives in a bool property of the shown objects, shared by every unit that shows them.
class DeckUnitTab : public QGraphicsWidget
{
    Q_OBJECT
public:
    DeckUnitTab(QGraphicsWidget* drawer, const QString& title, int side, bool darkStyle,
        const QByteArray& drawerProperty, QGraphicsItem* parent = nullptr);

    QString title() const { return mTitle; }
    void setTitle(const QString& title);
    QGraphicsWidget* drawer() const { return mDrawer; }
    SimpleButtonGraphicsWidget* button() const { return mButton; }
    QSet<ManagedObject*>& objects() { return mObjects; }

    bool isDrawerVisible() const;
    bool hasPanels() const;
    void updateVisibility();

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void setDrawerVisible(bool visible);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    QGraphicsWidget* mDrawer;
    QString mTitle;
    QByteArray mDrawerProperty;
    int mSide;
    bool mDarkStyle;
    QSet<ManagedObject*> mObjects;
    SimpleButtonGraphicsWidget* mButton;
};

// One framed group of panels of a deck with its trigger-behaviour and modulation drawers for the
// objects its panels show; its background is tinted while an edit would reach equivalent objects.
class DeckUnitGraphicsWidget : public QGraphicsWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit DeckUnitGraphicsWidget(int options, QGraphicsItem* parent = nullptr);
    DeckUnitGraphicsWidget(DeckPanel* panel, int options, QGraphicsItem* parent = nullptr);
    ~DeckUnitGraphicsWidget() override;

    DeckPanelsLayout* panelsLayout() const { return mPanels; }
    QRectF panelsRect() const;
    bool hasEquivalentObjects() const;
    int options() const { return mOptions; }
    DeckUnitTab* triggerBehaviourTab() const { return mTriggerTab; }
    DeckUnitTab* modulationTab() const { return mModulationTab; }
    DeckUnitTab* collapseTab() const { return mCollapseTab; }
    QGraphicsLinearLayout* triggerBehaviourDrawerLayout() const { return mTriggerDrawer; }
    QGraphicsLinearLayout* modulationDrawerLayout() const { return mModulationDrawer; }
    // The shown objects in watcher order (by pointer).
    QList<ManagedObject*> shownObjects() const { return mWatchers.keys(); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void unitGeometryChanged(const QRectF& rect);

public slots:
    void refreshStyleForNoBackground();
    void connectToPanel(DeckPanel* panel);
    void disconnectFromPanel(DeckPanel* panel);
    void updateManagedObjects();
    void updateForEquivalentObjectsChanged();
    void emitUnitGeometryChanged();

protected:
    void updateBulkEditModel(BulkEditModel* model) override;

private:
    void build();
    void addObject(int index, ManagedObject* object, const QSet<QByteArray>& filter);
    void removeObject(ManagedObject* object);
    QRectF unitArea() const;

    QMap<ManagedObject*, BulkEditWatcher*> mWatchers;
    DeckPanelsLayout* mPanels = nullptr;
    DeckUnitTab* mTriggerTab = nullptr;
    DeckUnitTab* mModulationTab = nullptr;
    DeckUnitTab* mCollapseTab = nullptr;
    QGraphicsLinearLayout* mTriggerDrawer = nullptr;
    QGraphicsLinearLayout* mModulationDrawer = nullptr;
    int mOptions;
};
