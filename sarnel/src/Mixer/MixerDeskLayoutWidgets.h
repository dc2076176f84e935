#pragma once

#include "ManagedObjectPtr.h"

#include <QGraphicsWidget>
#include <QHash>
#include <QPointer>
#include <QWidget>

class EditorContext;
class GraphicsLinearLayout;
class ManagedObject;
class Mixer;
class MixerBus;
class MixerGroup;
class MixerStripGraphicsWidget;
class MixerVCA;
class MixingDeskViewController;
class QGraphicsLinearLayout;

// A row of strips that hides the ones the desk's strip filter hides; an empty row takes no room.
class MixerStripGroupingGraphicsWidget : public QGraphicsWidget
{
public:
    MixerStripGroupingGraphicsWidget(MixingDeskViewController* desk, QGraphicsItem* parent = nullptr);
    ~MixerStripGroupingGraphicsWidget() override;

    void addStrip(ManagedObject* object);
    void removeStrip(ManagedObject* object);
    void repositionStrip(ManagedObject* object);
    void reapplyFiltering();
    void clear();
    QList<MixerStripGraphicsWidget*> stripWidgets() const;
    MixerStripGraphicsWidget* stripWidgetFor(const ManagedObject* object) const;
    bool isHidden(const ManagedObject* object) const;

    virtual int insertIndexFor(ManagedObject* object) const = 0;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;
    bool isFilteredOut(ManagedObject* object) const;
    int layoutIndexOf(const ManagedObject* object) const;
    QList<ManagedObject*> shownObjects() const;

    MixingDeskViewController* mDesk;
    QGraphicsLinearLayout* mLayout;
    QHash<const ManagedObject*, ManagedObjectPtr> mHiddenStrips;
    ManagedObjectPtr mOwner;
};

// The strips of the inputs of one group bus, in the sections of their kinds.
class MixerBusGroupingGraphicsWidget : public MixerStripGroupingGraphicsWidget
{
    Q_OBJECT
public:
    MixerBusGroupingGraphicsWidget(MixerGroup* group, MixingDeskViewController* desk, QGraphicsItem* parent = nullptr);

    MixerGroup* group() const;
    int insertIndexFor(ManagedObject* object) const override;
    // Adds the strips of the group's inputs; the hierarchy places the grouping first.
    void addInputStrips();

public slots:
    void addMixerBusGraphicsWidget(MixerBus* bus);
    void removeMixerBusGraphicsWidget(MixerBus* bus);
    void moveMixerBusGraphicsWidget(int from, int to);
};

// The strips of the mixer's VCAs, in the mixer's VCA order.
class MixerVCAsGraphicsWidget : public MixerStripGroupingGraphicsWidget
{
    Q_OBJECT
public:
    explicit MixerVCAsGraphicsWidget(MixingDeskViewController* desk, QGraphicsItem* parent = nullptr);

    void setMixer(Mixer* mixer);
    int insertIndexFor(ManagedObject* object) const override;

public slots:
    void addMixerVCAToLayout(MixerVCA* vca);
    void removeMixerVCAFromLayout(MixerVCA* vca);
    void moveMixerVCAInLayout(int from, int to);
};

// One bus grouping per group bus, deepest groups first and the master bus's grouping last.
class MixerHierarchyGraphicsWidget : public QGraphicsWidget
{
    Q_OBJECT
public:
    explicit MixerHierarchyGraphicsWidget(MixingDeskViewController* desk, QGraphicsItem* parent = nullptr);

    void setMixer(Mixer* mixer);
    void reapplyFiltering();
    QList<MixerBusGroupingGraphicsWidget*> groupings() const;
    MixerBusGroupingGraphicsWidget* groupingFor(const MixerGroup* group) const;
    QList<MixerStripGraphicsWidget*> allStripWidgets() const;
    MixerStripGraphicsWidget* stripWidgetFor(const ManagedObject* object) const;
    // True when group `a` stands left of group `b`.
    static bool groupPrecedes(const MixerGroup* a, const MixerGroup* b);
    // The same with the groups' routing paths (output first, up to the top) already known.
    static bool groupPrecedes(const MixerGroup* a, const QList<const MixerGroup*>& pathA, const MixerGroup* b,
        const QList<const MixerGroup*>& pathB, QHash<const MixerGroup*, QList<MixerBus*>>* inputsCache = nullptr);

public slots:
    void addBusGroupingWidgetIfApplicable(MixerBus* bus);
    void removeBusGroupingWidgetIfApplicable(MixerBus* bus);
    void moveBusGroupingWidgetIfApplicable(int from, int to);

protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF& constraint = QSizeF()) const override;

private:
    struct PlacementCache;

    void addGroupingsFor(MixerGroup* group);
    void createGroupingsFor(MixerGroup* group, QList<MixerBusGroupingGraphicsWidget*>& created);
    void removeGroupingsFor(MixerGroup* group);
    void reinsertGroupingsFor(MixerGroup* group);
    void insertGrouping(MixerBusGroupingGraphicsWidget* grouping);
    void takeGrouping(MixerBusGroupingGraphicsWidget* grouping);

    const QList<const MixerGroup*>& routingPathOf(const MixerGroup* group, PlacementCache& cache) const;

    ManagedObjectPtr mMixer;
    GraphicsLinearLayout* mLayout;
    MixingDeskViewController* mDesk;
    // Each group's grouping, found without walking the row.
    QHash<const MixerGroup*, MixerBusGroupingGraphicsWidget*> mGroupingOf;
    // The routing of groupings being placed together, which stays as it is while they are.
    PlacementCache* mPlacement = nullptr;
    bool mBuilding = false;
};

// The hint over a desk that shows no strip.
class BlankViewHintMessage : public QWidget
{
    Q_OBJECT
public:
    BlankViewHintMessage(EditorContext* context, QWidget* desk);

    QString text() const { return mText; }
    int stripCount() const { return mStripCount; }

public slots:
    void incrementStrips();
    void decrementStrips();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString mText;
    int mStripCount = 0;
};
