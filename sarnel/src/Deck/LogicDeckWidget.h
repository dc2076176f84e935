#pragma once

#include "Deck/DeckPanel.h"

class GameParameter;
class ListViewGraphicsWidget;
class ManagedObject;
class MinMaxFaderControl;
class ParameterCondition;
class QMenu;

// The trigger conditions of an instrument, a transition marker or region or a loop region: the
// trigger probability on the left, one row per game-parameter condition on the right.
class LogicDeckWidget : public DeckPanel
{
    Q_OBJECT
public:
    explicit LogicDeckWidget(ManagedObject* triggerable, QGraphicsItem* parent = nullptr);
    ~LogicDeckWidget() override;

    // The triggerable: a unit that holds this panel shows the triggerable's drawers.
    QObject* targetObject() const override;
    ListViewGraphicsWidget* conditionList() const { return mList; }
    // The game parameters a new condition may test, in the event's order.
    QList<GameParameter*> offeredParameters() const;

public slots:
    void addCondition(ParameterCondition* condition);
    void removeCondition(ParameterCondition* condition);
    void execContextMenu(const QPoint& screenPosition);
    void addConditionFromMenu();
    void addParameterConditionMenu(QMenu* menu);
    void addNewParameterCondition();
    void clearConditions();

private:
    QList<ParameterCondition*> conditions() const;

    ManagedObject* mTriggerable;
    ListViewGraphicsWidget* mList;
};

// One condition: the parameter's name, the range fader and the parameter's playhead, on a light
// background while the playhead lies inside the range.
class ParameterConditionWidget : public QGraphicsWidget
{
    Q_OBJECT
public:
    ParameterConditionWidget(ParameterCondition* condition, LogicDeckWidget* panel);
    ~ParameterConditionWidget() override;

    ParameterCondition* condition() const { return mCondition; }
    MinMaxFaderControl* rangeControl() const { return mRange; }
    double playheadPosition() const { return mPlayhead; }
    // Whether minimum ≤ playhead ≤ maximum.
    bool holds() const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

public slots:
    void updateForPlayheadPositionChanged(double position);
    void updateBackgroundColor();

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override;

private:
    ParameterCondition* mCondition;
    MinMaxFaderControl* mRange;
    double mPlayhead = 0;
};
