#pragma once

#include "Deck/DeckWidget.h"
#include "ManagedObjectPtr.h"

class DeckPanel;
class Module;

// The deck of an instrument: one unit with the panels of its kind, the tab named after the
// instrument (and renaming it), and the window's Paste going into the playlist shown.
class InstrumentDeckWidget : public DeckWidget
{
    Q_OBJECT
public:
    using DeckWidget::DeckWidget;
    ~InstrumentDeckWidget() override;

    QString title() const override;
    PropertyAccessor* createTitleAccessor(QObject* parent) override;
    bool canShowObject(QObject* object) const override;
    void setObject(QObject* object) override;

    Module* module() const;
    // The playlist the window's Paste goes into; none when the instrument has none.
    ManagedObject* pasteTarget() const { return mPasteTarget.data(); }

private:
    ManagedObjectPtr mModule;
    // Kept alive while the Paste binding points at it.
    ManagedObjectPtr mPasteTarget;
};
