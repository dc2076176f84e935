#pragma once

#include "Controls/ControlContext.h"

#include <QFrame>
#include <QList>
#include <QPointer>

class DeckWidget;
class EditorContext;
class EffectsDeckTab;
class EventMacrosDeckUnitGraphicsWidget;
class ExpandingGraphicsViewWithLinearLayout;
class ManagedObject;
class ManagedObjectSelectionModel;
class PlaceholderDeckWidget;
class QStackedLayout;

// The strip along the bottom of an editor: of its decks it shows the first that accepts the
// current object of the editor's selection, or a placeholder with a hint; beside them, the
// macro unit of the event edited.
class DeckStackWidget : public QFrame, public ControlContext
{
    Q_OBJECT
    Q_INTERFACES(ControlContext)
public:
    DeckStackWidget(ManagedObjectSelectionModel* selectionModel, Qt::Orientation orientation, QWidget* parent = nullptr);
    ~DeckStackWidget() override;

    void addDeck(DeckWidget* deck);
    void setPlaceholderText(const QString& text);
    void setDeckTab(EffectsDeckTab* tab) { mDeckTab = tab; }
    EffectsDeckTab* deckTab() const { return mDeckTab; }

    // The object the decks are asked to show for the selection.
    QObject* currentObjectForSelection() const;
    DeckWidget* currentDeck() const;
    DeckWidget* shownDeck() const;
    PlaceholderDeckWidget* placeholderDeck() const { return mPlaceholder; }
    EventMacrosDeckUnitGraphicsWidget* eventMacrosUnit() const { return mEventMacros; }
    QList<DeckWidget*> decks() const { return mDecks; }

    void updateEvent(Event* event) override;

public slots:
    void setEditorContext(EditorContext* context);
    void setCurrentDeckForCurrentSelection();
    void setCurrentDeckForCurrentDeckTab();
    void setTitleForDeck();

private:
    void showDeck(DeckWidget* deck);
    void updateDeckTab(DeckWidget* deck);

    QPointer<ManagedObjectSelectionModel> mSelectionModel;
    QPointer<EffectsDeckTab> mDeckTab;
    QStackedLayout* mStack;
    PlaceholderDeckWidget* mPlaceholder;
    EventMacrosDeckUnitGraphicsWidget* mEventMacros;
    ExpandingGraphicsViewWithLinearLayout* mMacrosView;
    QList<DeckWidget*> mDecks;
};
