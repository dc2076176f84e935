#pragma once

#include "Deck/DeckPanel.h"
#include "Deck/DeckWidget.h"
#include "EventEditor/Retained.h"

class DeckUnitGraphicsWidget;
class MixerVCA;

// The "VCA" panel: the VCA's volume on one large dial.
class VCADeckPanel : public DeckPanel
{
    Q_OBJECT
public:
    explicit VCADeckPanel(MixerVCA* vca, QGraphicsItem* parent = nullptr);
};

// The deck of a selected VCA, or of a track that shows one: one unit with the VCA panel, titled
// with the VCA's name.
class VCADeckWidget : public DeckWidget
{
    Q_OBJECT
public:
    explicit VCADeckWidget(QWidget* parent = nullptr);

    MixerVCA* vca() const { return mVca; }
    // The VCA an object stands for: the VCA itself, or a track's VCA; null for anything else.
    static MixerVCA* vcaOf(QObject* object);

    QString title() const override;
    // Renames the shown VCA; null while none is shown.
    PropertyAccessor* createTitleAccessor(QObject* parent) override;
    bool canShowObject(QObject* object) const override;
    void setObject(QObject* object) override;

private:
    DeckUnitGraphicsWidget* makeUnit(MixerVCA* vca);

    Retained<MixerVCA> mVca;
};
