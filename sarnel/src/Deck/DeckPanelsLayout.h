#pragma once

#include "Controls/ControlContext.h"
#include "Controls/SimpleLabelGraphicsItem.h"

#include <QGraphicsLinearLayout>
#include <QGraphicsWidget>

class DeckPanel;
class QGraphicsItem;
class QPainter;

// The title of a panel, under it in a horizontal deck and beside it in a vertical one.
class DeckLabel : public SimpleLabelGraphicsItem
{
    Q_OBJECT
public:
    DeckLabel(const QString& text, int orientation, QGraphicsItem* parent = nullptr);
};

// One panel with its title, at right angles to the panels layout.
class PanelContainer : public QGraphicsWidget
{
    Q_OBJECT
public:
    PanelContainer(DeckPanel* panel, Qt::Orientation orientation, QGraphicsItem* parent = nullptr);

    DeckPanel* panel() const { return mPanel; }
    DeckLabel* label() const { return mLabel; }

public slots:
    void updateLabelVisibility();

private:
    DeckPanel* mPanel;
    DeckLabel* mLabel;
};

// The panels of a unit or section in a row (or column), each with its title; it announces
// panels as they come and go and draws the separators between them.
class DeckPanelsLayout : public QObject, public QGraphicsLinearLayout, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    // The cap of a panel's height in a horizontal layout.
    static constexpr double kHorizontalPanelHeight = 178;

    explicit DeckPanelsLayout(Qt::Orientation orientation, QGraphicsLayoutItem* parent = nullptr);

    void insertPanel(int index, DeckPanel* panel);
    void addPanel(DeckPanel* panel);
    void removePanel(DeckPanel* panel);
    void removeAllPanels();
    QList<DeckPanel*> panels() const;
    // The separators before every panel but the first, in the unit's coordinates.
    void paintSeparators(QPainter* painter, bool tinted, QGraphicsItem* unit) const;
    // The lines that paintSeparators draws.
    QList<QLineF> separatorLines(QGraphicsItem* unit) const;

signals:
    void panelAdded(DeckPanel* panel);
    void panelRemoved(DeckPanel* panel);

private:
    PanelContainer* containerAt(int index) const;
};
