#pragma once

#include "Deck/DeckWidget.h"

#include <QPoint>
#include <QSet>

class BusMeterPanel;
class DeckPanel;
class DeckUnitGraphicsWidget;
class EffectChain;
class EffectsDropIndicator;
class EffectsUnitGraphicsWidget;
class Event;
class ExpandingGraphicsViewWithLinearLayout;
class QGraphicsItem;
class GraphicsLinearLayout;
class ManagedObject;
class Menu;
class MixerBus;
class MixerEffect;
class MixerGroup;
class MixerReturn;
class QMenu;
class QMimeData;
class ReturnBusCommandFactory;

// The deck of a bus's effect chain: the input meter, one unit per effect in chain order (the
// fader among them, with a placeholder on a side of the fader that holds no effect), then the
// panners and the output meter. The rack follows every edit of the chain, undo included. Units
// are selected, copied, pasted, deleted and reordered here; return buses dropped on the rack
// become sends; two small menus at the meters set the bus's channel formats.
class EffectsDeckWidget : public DeckWidget
{
    Q_OBJECT
public:
    static constexpr const char* kInternalMimeType = "application/x-sarnel-effectsdeck-internal-dragndrop";

    explicit EffectsDeckWidget(QWidget* parent = nullptr);
    ~EffectsDeckWidget() override;

    QString title() const override;
    PropertyAccessor* createTitleAccessor(QObject* parent) override;
    bool canShowObject(QObject* object) const override;
    void setObject(QObject* object) override;
    virtual DeckUnitGraphicsWidget* createUnitForPanel(DeckPanel* panel);

    // The panel of an effect: the dedicated panel of its class, the panel drawn for a known
    // plug-in, else the generic panel of its parameters. A new item without parent.
    static DeckPanel* createPanelForEffect(MixerEffect* effect);

    // The one operation that changes what the deck shows; the shown bus again changes nothing.
    void setBus(MixerBus* bus);
    MixerBus* bus() const { return mBus; }
    // The event whose mixer holds the bus; none for a bus of the project mixer.
    Event* busEvent() const { return mEvent; }
    EffectChain* shownChain() const;

    GraphicsLinearLayout* rackLayout() const { return mRack; }
    QList<EffectsUnitGraphicsWidget*> units() const;
    ExpandingGraphicsViewWithLinearLayout* inputSideView() const { return mInputView; }
    ExpandingGraphicsViewWithLinearLayout* outputSideView() const { return mOutputView; }
    DeckUnitGraphicsWidget* pannerUnit() const { return mPannerUnit; }
    BusMeterPanel* inputMeterPanel() const { return mInputMeter; }
    BusMeterPanel* outputMeterPanel() const { return mOutputMeter; }
    QGraphicsItem* dropIndicator() const;

    // The effects of the selected units in rack order.
    QList<MixerEffect*> selectedEffects() const;
    // The chain index an insertion at the viewport position goes to.
    int insertIndexAt(const QPoint& viewportPosition) const;
    EffectsUnitGraphicsWidget* unitAt(const QPoint& viewportPosition) const;
    // The returns that sends of the shown chain feed.
    QSet<MixerReturn*> sentReturns() const;
    // Whether moving the effects to the index would change the shown chain's order.
    bool moveChangesChain(const QList<MixerEffect*>& effects, int index) const;
    // Moves the effects (and their bulk-edit equivalents) to the index, as one undo step.
    void moveEffects(const QList<MixerEffect*>& effects, int index);
    // The drag data of the selected units; null without a selection.
    QMimeData* createDragData() const;
    // What a drag over or a drop at the viewport position does: shows the indicator where a
    // drop would change something; the drop makes sends of dropped returns or moves effects.
    bool updateDropIndicator(const QPoint& viewportPosition, const QMimeData* data);
    bool dropAt(const QPoint& viewportPosition, const QMimeData* data);

    // The context menus, built as they are shown: the rack's (or a unit's) at a viewport
    // position, and the format menus; the caller owns them. Null where no menu is offered.
    QMenu* createContextMenuAt(const QPoint& viewportPosition);
    QMenu* createInputFormatMenu();
    QMenu* createOutputFormatMenu();

public slots:
    void addPanelForEffect(MixerEffect* effect);
    void removePanelForEffect(MixerEffect* effect);
    void movePanelForEffect(int from, int to);
    void showContextMenuForDeck(const QPoint& globalPosition);
    void showContextMenuForInputFormat(const QPoint& globalPosition);
    void showContextMenuForOutputFormat(const QPoint& globalPosition);
    void setInputFormat();
    void setOutputFormat();
    void updateSelectionShortcuts();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private slots:
    void addPluginEffectFromAction();

private:
    void removePlaceholders();
    // A removed effect still in the chain's list is left out.
    void updatePlaceholders(EffectChain* chain, const MixerEffect* leaving = nullptr);
    bool handlePress(QMouseEvent* event);
    bool startDrag();
    QMenu* createFormatMenu(bool output);
    void fillEffectList(Menu* menu, int index);
    void fillPluginMenu(Menu* menu, int index);
    void fillSendMenu(Menu* menu, const ReturnBusCommandFactory& factory);
    int fillReturnTree(Menu* menu, MixerGroup* group, const ReturnBusCommandFactory& factory);
    void fillSidechainInputs(Menu* menu, MixerEffect* target);
    void fillSidechainList(Menu* menu, int index);
    QList<MixerEffect*> routingWalk() const;
    EffectsUnitGraphicsWidget* unitForEffect(const MixerEffect* effect) const;
    Menu* newMenu() const;

    GraphicsLinearLayout* mRack;
    ExpandingGraphicsViewWithLinearLayout* mInputView;
    ExpandingGraphicsViewWithLinearLayout* mOutputView;
    BusMeterPanel* mInputMeter;
    BusMeterPanel* mOutputMeter;
    DeckUnitGraphicsWidget* mPannerUnit;
    MixerBus* mBus = nullptr;
    Event* mEvent = nullptr;
    EffectsDropIndicator* mDropIndicator;
    QPointF mSelectionAnchor;
    QPoint mPressPosition;
    bool mDragArmed = false;
    // The chain index of the open context menu's insertions.
    int mMenuIndex = 0;
};
