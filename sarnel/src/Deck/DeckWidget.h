#pragma once

#include "Controls/ControlContext.h"

#include <QPointer>
#include <QWidget>

class AutoHideScrollBar;
class ExpandingGraphicsWidget;
class GraphicsLinearLayout;
class GraphicsViewWithExpandingScene;
class PropertyAccessor;
class QGraphicsScene;
class QGridLayout;

// One deck of a stack: a scrolling row (or column) of units for the object it shows.
class DeckWidget : public QWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    // Decks along the bottom of an editor are 211 pixels high; vertical ones that wide.
    static constexpr int kDeckExtent = 211;

    DeckWidget(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~DeckWidget() override;

    // The text of the deck tab.
    virtual QString title() const = 0;
    // An accessor through which the tab renames the shown object; none here.
    virtual PropertyAccessor* createTitleAccessor(QObject* parent);
    virtual bool canShowObject(QObject* object) const = 0;
    // Rebuilds the deck for the object, or clears it for none.
    virtual void setObject(QObject* object) = 0;

    QObject* currentObject() const { return mCurrentObject; }
    void setCurrentObject(QObject* object) { mCurrentObject = object; }
    Qt::Orientation orientation() const { return mOrientation; }
    GraphicsLinearLayout* unitsLayout() const { return mUnitsLayout; }
    GraphicsViewWithExpandingScene* view() const { return mView; }
    AutoHideScrollBar* scrollBar() const { return mScrollBar; }

    void removeAllUnits();
    void addLeftWidget(QWidget* widget);
    void addRightWidget(QWidget* widget);

signals:
    void titleChanged();

public slots:
    void adjustSceneForGeometryChange();

private:
    QPointer<QObject> mCurrentObject;
    Qt::Orientation mOrientation;
    QGridLayout* mGrid;
    GraphicsViewWithExpandingScene* mView;
    QGraphicsScene* mScene;
    ExpandingGraphicsWidget* mContent;
    GraphicsLinearLayout* mUnitsLayout;
    AutoHideScrollBar* mScrollBar;
};

// The stack's first deck: it accepts anything, shows nothing and paints a hint.
class PlaceholderDeckWidget : public DeckWidget
{
public:
    using DeckWidget::DeckWidget;

    QString placeholderText;

    QString title() const override { return QString(); }
    bool canShowObject(QObject*) const override { return true; }
    void setObject(QObject*) override {}

protected:
    void paintEvent(QPaintEvent* event) override;
};
