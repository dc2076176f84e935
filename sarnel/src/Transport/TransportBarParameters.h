#pragma once

#include "Controls/ControlContext.h"
#include "Deck/DialControl.h"
#include "ManagedObjectPtr.h"

#include <QWidget>

class DeckCaptionLabel;
class Event;
class Parameter;
class PropertyAccessor;
class QGraphicsLinearLayout;
class QGraphicsScene;
class QGraphicsView;
class SimpleButton;

// One small dial of the transport bar: the caption (the parameter's name, a link that selects
// the parameter when the editor has a selection model), the value and a tiny dial moving the
// parameter's cursor.
class TransportBarDialControl : public DialControl
{
    Q_OBJECT
public:
    TransportBarDialControl(PropertyAccessor* accessor, Parameter* parameter, QGraphicsItem* parent = nullptr);
    ~TransportBarDialControl() override;

    Parameter* parameter() const;
    DialGraphicsWidget* dialGraphicsWidget() const override { return mDial; }
    DeckCaptionLabel* captionLabel() const { return mCaption; }
    EditableSimpleLabelGraphicsItem* valueLabel() const { return mValueLabel; }

    void updateEditorContext(EditorContext* context) override;

public slots:
    void setAsEditorSelection();
    void updateCaptionText(const QString& name);

private:
    ManagedObjectPtr mParameter;
    DialGraphicsWidget* mDial;
    DeckCaptionLabel* mCaption;
    EditableSimpleLabelGraphicsItem* mValueLabel;
};

// The strip of dials, one per parameter of the event in view, in parameter order; the wheel
// scrolls it sideways.
class TransportBarParametersWidget : public QWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit TransportBarParametersWidget(QWidget* parent = nullptr);
    ~TransportBarParametersWidget() override;

    QGraphicsView* view() const { return mView; }
    QGraphicsScene* scene() const { return mScene; }
    int dialCount() const;
    TransportBarDialControl* dialAt(int index) const;
    // The accessor of the parameter's "cursorPosition".
    virtual PropertyAccessor* dialAccessor(Parameter* parameter);

public slots:
    void addDialForParameter(int index, Parameter* parameter);
    void removeDialForParameter(Parameter* parameter);
    void moveDialForParameter(int from, int to);
    void clearParameterDials();
    void updateSceneRect();

signals:
    void sceneRectNeedsUpdate();

private:
    QGraphicsView* mView;
    QGraphicsScene* mScene;
    QGraphicsWidget* mContainer;
    QGraphicsLinearLayout* mLayout;
};

// "Cues" and the key-off button, shown only while the event's timeline has sustain points.
class TransportBarKeyOffWidget : public QWidget, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    explicit TransportBarKeyOffWidget(QWidget* parent = nullptr);
    ~TransportBarKeyOffWidget() override;

    SimpleButton* button() const { return mButton; }
    void setEvent(Event* event);

public slots:
    void showHideKeyOffButton();

signals:
    void keyOffPressed();

private:
    ManagedObjectPtr mTimeline;
    SimpleButton* mButton;
};
