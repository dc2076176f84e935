/*
 * Builds the master bus strip as a column of header, macro controls, monitor and flip buttons and
 * a fader, and ties it to a MixerMaster, a flip logic and a selection model. An editor context
 * enters through setEditorContext, which passes its master to setMasterBus and its flip logic to
 * setPropertyFlipLogic. setMasterBus binds the fader before it calls recreateMeter, since the
 * meter takes its scale from the fader's curve. Selection runs both ways between the scene item
 * and the model, and one guard flag keeps either direction from echoing into the other.
 */
#include "Mixer/MixerMasterGraphicsWidget.h"

#include "Menu.h"
#include "AppStyleProperties.h"
#include "Command.h"
#include "Commands/CopyCommands.h"
#include "Controls/BusMeters.h"
#include "Controls/FaderBase.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Editor/EditorContext.h"
#include "Editor/MixerStripPropertyFlipLogic.h"
#include "Editor/SelectionGraphicsItem.h"
#include "Framework/PaintedIcon.h"
#include "Framework/SelectionTint.h"
#include "ManagedObjectSelectionModel.h"
#include "MeteringSettings.h"
#include "Mixer/MixerFaderGraphicsWidget.h"
#include "Mixer/MixerStripSections.h"
#include "Mixer/MixingDeskViewController.h"
#include "Model/Mixer.h"
#include "Model/MixerMaster.h"
#include "SoundSystem.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsLinearLayout>
#include <QGraphicsSceneContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QUuid>

#include <memory>

void MixerMasterButton::setActive(bool active)
{
    // The item stays enabled for Qt: setEnabled(false) would also stop its mouse events, and with
    // them the pressed signal that setMasterBus listens to.
    mActive = active;
    update();
}

void MixerMasterButton::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    if (mActive) {
        SimpleButtonGraphicsWidget::paint(painter, option, widget);
        return;
    }
    // The Off state is asked for whatever the checked state is, so an inactive button looks the
    // same checked and unchecked.
    painter->drawPixmap(QPointF(), icon().pixmap(size().toSize(), QIcon::Disabled, QIcon::Off));
}

MixerMasterMonitorControlsGraphicsWidget::MixerMasterMonitorControlsGraphicsWidget(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mMonitor(new MixerMasterButton(styleIcon(QStringLiteral("Mixer.MasterBus.MonitorButton"))))
    , mFlip(new MixerMasterButton(styleIcon(QStringLiteral("Mixer.MasterBus.FlipButton"))))
{
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);
    for (MixerMasterButton* button : { mMonitor, mFlip }) {
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        layout->addItem(button);
    }
    layout->addStretch();
    // The buttons were made without a parent; installing the layout makes them children of this
    // widget, which then deletes them.
    setLayout(layout);
    // The monitor button is not wired here: its target is the master, which can change, so
    // setMasterBus connects it anew for each one.
    connect(mFlip, &SimpleButtonGraphicsWidget::toggled, this, &MixerMasterMonitorControlsGraphicsWidget::flipToggled);
}

void MixerMasterMonitorControlsGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->fillRect(rect(), styleColor(QStringLiteral("Mixer.MixingDesk.MonitorControls.Background")));
}

// The black rounded frame over the strip; it never takes the mouse.
class MixerMasterGraphicsWidget::Frame : public QGraphicsItem
{
public:
    explicit Frame(QGraphicsItem* parent)
        : QGraphicsItem(parent)
    {
    }
    void setRect(const QRectF& rect)
    {
        // Has to come before mRect changes, because the scene still finds the item by its old
        // bounding rectangle.
        prepareGeometryChange();
        mRect = rect;
    }
    QRectF boundingRect() const override { return mRect; }
    // An empty shape contains no point, so presses reach the controls although the frame is
    // stacked above them.
    QPainterPath shape() const override { return QPainterPath(); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(Qt::black, 3));
        painter->setBrush(Qt::NoBrush);
        QPainterPath path;
        // The pen is 3 wide and centred on the path. In a 100 wide strip the path runs from 1.5 to
        // 98.5 and the stroke from 0 to 100, inside boundingRect.
        path.addRoundedRect(mRect.adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
        painter->drawPath(path);
    }

private:
    QRectF mRect;
};

namespace {

// The black band with "Master Bus" in white.
QGraphicsWidget* createMasterHeader()
{
    class Header : public QGraphicsWidget
    {
    public:
        void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
        {
            painter->fillRect(rect(), Qt::black);
        }
    };
    auto* header = new Header;
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    // With 3 taken at the bottom, the two stretches centre the label in the upper 35 of the
    // header's 38 pixels.
    layout->setContentsMargins(0, 0, 0, 3);
    layout->addStretch();
    auto* label = new SimpleLabelGraphicsItem(QObject::tr("Master Bus"));
    label->setColor(Qt::white);
    layout->addItem(label);
    layout->setAlignment(label, Qt::AlignCenter);
    layout->addStretch();
    header->setLayout(layout);
    header->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    header->setPreferredHeight(38);
    return header;
}

} // namespace

MixerMasterGraphicsWidget::MixerMasterGraphicsWidget(ManagedObjectSelectionModel* selectionModel, QGraphicsItem* parent)
    : ExpandingGraphicsWidget(Qt::Horizontal, parent)
    , mFrame(new Frame(this))
    , mSelectionOutline(new SelectionGraphicsItem(2, this))
    , mMonitorControls(new MixerMasterMonitorControlsGraphicsWidget)
    , mFader(new MixerFaderGraphicsWidget(4))
    , mSelectionModel(selectionModel)
{
    // A null model is allowed: the strip then works without outside selection, and each later use
    // of mSelectionModel tests it again.
    if (selectionModel) {
        connect(selectionModel, &ManagedObjectSelectionModel::currentChanged, this,
            &MixerMasterGraphicsWidget::setCurrentFromSelectionModel);
        connect(selectionModel, &ManagedObjectSelectionModel::selectionChanged, this,
            &MixerMasterGraphicsWidget::setSelectionFromSelectionModel);
    }
    // Connected before the resize below, so the frame and the outline follow the strip from its
    // first size on.
    connect(this, &QGraphicsWidget::geometryChanged, this, &MixerMasterGraphicsWidget::resizeSelectionRect);
    // The controls lie at z 0, the frame above them and the selection outline above the frame, so
    // the black line cannot cover the outline.
    mFrame->setZValue(1);
    mSelectionOutline->setZValue(2);
    mSelectionOutline->hide();

    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(0);
    layout->addItem(createMasterHeader());
    layout->addItem(new MacroControlsGraphicsWidget);
    layout->addItem(mMonitorControls);
    connect(mMonitorControls, &MixerMasterMonitorControlsGraphicsWidget::flipToggled, this,
        &MixerMasterGraphicsWidget::setFlipped);
    mFader->faderBase()->setMargins(20, 30, 18, 51);
    mFader->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout->addItem(mFader);
    setLayout(layout);
    // A style value of 80 asks for a width of 77. QGraphicsWidget raises both sides to the
    // layout's minimum, so a height of 0 means as low as the parts allow.
    resize(appStyleString(QStringLiteral("Mixer.MasterBus.Width")).toInt() - 3, 0);

    setFlag(ItemIsSelectable);
    // Key events go to focused items, so Copy in sceneEvent and keyPressEvent depends on this
    // flag.
    setFlag(ItemIsFocusable);
    connect(MeteringSettings::instance(), &MeteringSettings::meterChannelOrderingChanged, this,
        &MixerMasterGraphicsWidget::recreateMeter);
}

MixerMasterGraphicsWidget::~MixerMasterGraphicsWidget()
{
    // The fader is a child item and is destroyed after this body; it would be left holding a
    // pointer to the deleted meter.
    mFader->faderBase()->setMeter(nullptr);
    delete mMeter;
}

MixerMaster* MixerMasterGraphicsWidget::masterBus() const
{
    return mMaster;
}

EditorContext* MixerMasterGraphicsWidget::editorContext() const
{
    return mContext;
}

void MixerMasterGraphicsWidget::setEditorContext(EditorContext* context)
{
    mContext = context;
    // A context without a mixer, or no context, ends in null arguments, which unbind the fader and
    // the flip button.
    Mixer* mixer = context ? context->mixer() : nullptr;
    setMasterBus(mixer ? mixer->masterBus() : nullptr);
    setPropertyFlipLogic(context ? context->propertyFlipLogic() : nullptr);
}

void MixerMasterGraphicsWidget::setMasterBus(MixerMaster* master)
{
    // The button's connections run between the master and the button without this widget as
    // receiver, so the stored handles are what undoes them. Otherwise an earlier master would keep
    // driving the button.
    for (const QMetaObject::Connection& connection : mMasterConnections)
        disconnect(connection);
    mMasterConnections.clear();
    mMaster = master;
    // The fader takes ownership of the accessor and deletes the one it replaces, hence no parent
    // here. Null leaves it unbound.
    mFader->setPropertyAccessor(master ? master->createPropertyAccessor(QByteArrayLiteral("volume"), nullptr) : nullptr);
    if (master) {
        MixerMasterButton* monitor = mMonitorControls->monitorButton();
        if (SoundSystem* sound = soundSystemForObject(master))
            mMasterConnections << connect(sound, &SoundSystem::speakerFormatChanged, this, &MixerMasterGraphicsWidget::recreateMeter);
        // Without remembered solos or mutes the switch stays off, and so does the button.
        mMasterConnections << connect(monitor, &SimpleButtonGraphicsWidget::pressed, master, [master, monitor](bool checked) {
            // The button then shows what the master reports, not what was asked: if a request for
            // on leaves isMonitoringOn false, the button goes back to unchecked.
            master->setMonitoringOn(checked);
            monitor->setChecked(master->isMonitoringOn());
        });
        mMasterConnections << connect(master, &MixerMaster::monitoringInactiveChanged, monitor,
            [monitor](bool inactive) { monitor->setActive(!inactive); });
        mMasterConnections << connect(master, &MixerMaster::monitoringOnChanged, monitor, &SimpleButtonGraphicsWidget::setChecked);
        // The signals above tell of later changes only, so the present state is copied once.
        monitor->setActive(!master->isMonitoringInactive());
        monitor->setChecked(master->isMonitoringOn());
    }
    // Comes last because the meter reads both mMaster and the curve of the accessor bound above.
    recreateMeter();
}

void MixerMasterGraphicsWidget::recreateMeter()
{
    // The channel order setting can change while no master is shown, and then there is nothing to
    // meter.
    if (!mMaster)
        return;
    SoundSystem* sound = soundSystemForObject(mMaster);
    auto* meter = new MultichannelMeter(sound ? sound->speakerMode() : 0, 1, false);
    meter->setMixerBus(mMaster);
    meter->setScale(mFader->valueCurve());
    // The new meter is installed before the old one is deleted, so the fader does not point at a
    // deleted meter in between.
    mFader->faderBase()->setMeter(meter);
    delete mMeter;
    mMeter = meter;
    update();
}

void MixerMasterGraphicsWidget::setPropertyFlipLogic(MixerStripPropertyFlipLogic* flipLogic)
{
    if (mFlipLogic)
        disconnect(mFlipLogic, nullptr, this, nullptr);
    mFlipLogic = flipLogic;
    if (flipLogic)
        connect(flipLogic, &MixerStripPropertyFlipLogic::flippedChanged, this, &MixerMasterGraphicsWidget::updateFlippedState);
    // Runs for a null logic too, which counts as not flipped and switches the button off.
    updateFlippedState();
}

void MixerMasterGraphicsWidget::updateFlippedState()
{
    const bool flipped = mFlipLogic && mFlipLogic->isFlipped();
    MixerMasterButton* flip = mMonitorControls->flipButton();
    flip->setActive(flipped);
    // A toggled signal from setChecked would return through flipToggled to setFlipped, where an
    // unchecked button calls unflip on the very logic being shown.
    const QSignalBlocker blocker(flip);
    flip->setChecked(flipped);
}

void MixerMasterGraphicsWidget::setFlipped(bool checked)
{
    // The button can end a flip but not start one. Clicked while nothing is flipped, it arrives
    // here checked, no call is made, and updateFlippedState unchecks it again.
    if (mFlipLogic && !checked)
        mFlipLogic->unflip();
    updateFlippedState();
}

void MixerMasterGraphicsWidget::setCurrentFromSelectionModel()
{
    if (mContext && mSelectionModel && mMaster && mSelectionModel->current() == mMaster)
        mContext->setSnapshotInDeck(nullptr);
}

void MixerMasterGraphicsWidget::setSelectionFromSelectionModel()
{
    const bool selected = mMaster && mSelectionModel && mSelectionModel->selection().contains(mMaster.data());
    // setSelected leads to itemChange, which would write the selection back to the model. When
    // itemChange itself caused this signal, the item already has its state and only the outline is
    // left to update.
    if (!mGuard) {
        mGuard = true;
        setSelected(selected);
        mGuard = false;
    }
    mSelectionOutline->setVisible(selected);
}

QVariant MixerMasterGraphicsWidget::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Only becoming selected is passed on; losing the selection in the scene leaves the model as
    // it is.
    if (change == ItemSelectedHasChanged && value.toBool() && !mGuard && mSelectionModel && mMaster) {
        mGuard = true;
        mSelectionModel->setCurrent(mMaster);
        // The selection is briefly empty here. Without the guard, setSelectionFromSelectionModel
        // would answer that by deselecting this item.
        mSelectionModel->setSelection({});
        mSelectionModel->addToSelection(mMaster);
        mGuard = false;
    }
    return ExpandingGraphicsWidget::itemChange(change, value);
}

void MixerMasterGraphicsWidget::resizeSelectionRect()
{
    mFrame->setRect(rect());
    QPainterPath path;
    // The same inset and radius as the frame's path, so the outline lies exactly on the black
    // line.
    path.addRoundedRect(rect().adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
    mSelectionOutline->setPath(path);
}

QPainterPath MixerMasterGraphicsWidget::shape() const
{
    QPainterPath path;
    // Clicks in the cut-off corners miss the strip and go to whatever lies behind it.
    path.addRoundedRect(rect(), 8, 8);
    return path;
}

bool MixerMasterGraphicsWidget::sceneEvent(QEvent* event)
{
    // Copy on the focused strip is the strip's, not the window's.
    if (event->type() == QEvent::ShortcutOverride && mMaster
        && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        // Accepting the override makes Qt deliver the keys as an ordinary press, which
        // keyPressEvent handles; otherwise a Copy shortcut of the window would take them.
        event->accept();
        return true;
    }
    return ExpandingGraphicsWidget::sceneEvent(event);
}

void MixerMasterGraphicsWidget::keyPressEvent(QKeyEvent* event)
{
    if (mMaster && event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(mMaster->id().toString());
        event->accept();
        return;
    }
    ExpandingGraphicsWidget::keyPressEvent(event);
}

QMenu* MixerMasterGraphicsWidget::createContextMenu(QWidget* parent)
{
    if (!mMaster)
        return nullptr;
    auto* menu = new QMenu(parent);
    // No source control menu means no submenu; one that is returned has the menu as its parent and
    // goes with it.
    if (QMenu* sourceControl = createMixerSourceControlMenu(mMaster.data(), { mMaster.data() }, menu))
        menu->addMenu(sourceControl);
    menu->addSeparator();
    addCommandAction(menu, new CopyPathCommand(mMaster.data(), menu), true);
    addCommandAction(menu, new CopyGuidCommand(mMaster.data(), menu), true);
    return menu;
}

void MixerMasterGraphicsWidget::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    // exec blocks until the menu closes, so the menu can be deleted on return.
    std::unique_ptr<QMenu> menu(createContextMenu(event->widget()));
    if (!menu)
        return;
    showWindowKeys(menu.get(), event->widget());
    menu->exec(event->screenPos());
    event->accept();
}
