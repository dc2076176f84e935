#pragma once

#include "Deck/DeckPanel.h"
#include "Deck/DeckWidget.h"
#include "ManagedObjectPtr.h"

class ButtonControl;
class DeckDialControl;
class GameParameter;
class NumberBoxControl;
class Parameter;

// The deck of a game parameter: its value (and, for parameters the game sets, the hold
// switch) and its seek speed.
class ParameterDeckWidget : public DeckWidget
{
public:
    using DeckWidget::DeckWidget;
    ~ParameterDeckWidget() override;

    QString title() const override;
    PropertyAccessor* createTitleAccessor(QObject* parent) override;
    bool canShowObject(QObject* object) const override;
    void setObject(QObject* object) override;

    Parameter* parameter() const;

private:
    ManagedObjectPtr mParameter;
};

// "Value": the cursor position, with the hold switch for parameters the game sets.
class ParameterValuePanel : public DeckPanel
{
public:
    explicit ParameterValuePanel(GameParameter* parameter, QGraphicsItem* parent = nullptr);
    QObject* targetObject() const override;
    // None for a built-in parameter.
    ButtonControl* holdButton() const { return mHold; }
    DeckDialControl* cursorDial() const { return mCursor; }

private:
    ManagedObjectPtr mParameter;
    ButtonControl* mHold = nullptr;
    DeckDialControl* mCursor = nullptr;
};

// "Seek Speed": one speed, or separate rising and falling speeds.
class ParameterSeekSpeedPanel : public DeckPanel
{
public:
    explicit ParameterSeekSpeedPanel(GameParameter* parameter, QGraphicsItem* parent = nullptr);

    ButtonControl* asymmetricButton() const { return mAsymmetric; }
    DeckDialControl* seekSpeedDial() const { return mSeekSpeedDial; }
    NumberBoxControl* seekSpeedBox() const { return mSeekSpeedBox; }
    NumberBoxControl* seekSpeedDescendingBox() const { return mSeekSpeedDescendingBox; }
    // Shows the one dial, or the two boxes while the speeds are asymmetric.
    void updateVisibility();

private:
    ManagedObjectPtr mParameter;
    ButtonControl* mAsymmetric = nullptr;
    DeckDialControl* mSeekSpeedDial = nullptr;
    NumberBoxControl* mSeekSpeedBox = nullptr;
    NumberBoxControl* mSeekSpeedDescendingBox = nullptr;
};
