#pragma once

#include "Deck/DeckWidget.h"
#include "ManagedObjectPtr.h"

class ManagedObject;

// The deck of the timeline's transition markers, transition regions and loop regions: their
// trigger conditions and, for the transitions, their quantization.
class MarkerDeckWidget : public DeckWidget
{
    Q_OBJECT
public:
    using DeckWidget::DeckWidget;
    ~MarkerDeckWidget() override;

    QString title() const override;
    bool canShowObject(QObject* object) const override;
    void setObject(QObject* object) override;

    ManagedObject* shownObject() const { return mShown.data(); }

private:
    ManagedObjectPtr mShown;
};
