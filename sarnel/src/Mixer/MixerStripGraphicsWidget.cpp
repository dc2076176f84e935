/*
 * Builds mixer strips for buses and VCAs as columns of header, macro controls, monitor buttons and
 * fader, and can put off making these parts until complete() runs. An unbuilt strip answers size
 * queries from hints that built strips of the same shape and width have recorded, and draws its
 * overview from a volume accessor of its own. Once the parts exist, the flip logic decides which
 * property the fader is bound to. Strips report current, anchor and range presses to their scene
 * as custom events. The derived classes supply buildParts() and partsShape(), and their
 * constructors start the shared sequence.
 */
#include "Mixer/MixerStripGraphicsWidget.h"

#include "Controls/BusMeters.h"
#include "Controls/EditableSimpleLabelGraphicsItem.h"
#include "Controls/FaderBase.h"
#include "Controls/FaderHandles.h"
#include "Controls/FadingGraphicsItem.h"
#include "Controls/SimpleLabelGraphicsItem.h"
#include "Editor/EditorContext.h"
#include "Editor/MixerStripPropertyFlipLogic.h"
#include "Editor/SelectionGraphicsItem.h"
#include "EditorSettings.h"
#include "Framework/SelectionTint.h"
#include "Mixer/MixerFaderGraphicsWidget.h"
#include "Mixer/MixerStripSections.h"
#include "Model/BoolPropertyDescriptor.h"
#include "Model/EnumPropertyDescriptor.h"
#include "Model/FloatPropertyDescriptor.h"
#include "Model/IntPropertyDescriptor.h"
#include "Model/MixerBus.h"
#include "Model/MixerBusEffectChain.h"
#include "Model/MixerEffect.h"
#include "Model/MixerGroup.h"
#include "Model/MixerInput.h"
#include "Model/MixerMaster.h"
#include "Model/MixerReturn.h"
#include "Model/MixerSend.h"
#include "Model/MixerVCA.h"
#include "Model/Modulator.h"
#include "Model/NumericPropertyDescriptor.h"
#include "Model/Snapshot.h"
#include "Model/SnapshotTrack.h"
#include "Model/ThreeEQEffect.h"
#include "PropertyAccessor.h"
#include "RangePropertyAccessor.h"

#include <QApplication>
#include <QGraphicsLinearLayout>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>

#include <functional>

namespace {

QEvent::Type registeredType(int& type)
{
    // The reference is to the caller's static, so the type is registered on the first call and
    // reused afterwards. Zero can mark it as unset because registered types start at QEvent::User.
    if (type == 0)
        type = QEvent::registerEventType();
    return QEvent::Type(type);
}

} // namespace

QEvent::Type MixerStripCurrentEvent::eventType()
{
    // Each event class keeps a static of its own, which gives it a type that the receiver can tell
    // from the other two.
    static int type = 0;
    return registeredType(type);
}

QEvent::Type MixerStripAnchorEvent::eventType()
{
    static int type = 0;
    return registeredType(type);
}

QEvent::Type MixerStripRangeSelectEvent::eventType()
{
    static int type = 0;
    return registeredType(type);
}

// Header

namespace {

// The name of an event input bus, which is its event's: read, written and followed through
// the bus, so that the header shows the event's name and an edit renames the event.
class EventInputNameAccessor : public PropertyAccessor
{
public:
    EventInputNameAccessor(MixerInput* input, QObject* parent)
        : PropertyAccessor(input, QByteArrayLiteral("name"), parent)
        , mInput(input)
    {
        // The bus passes on its event's name changes, so a rename made elsewhere reaches the label
        // without an edit here.
        connect(input, &MixerStrip::nameChanged, this, [this] { emitValueChanged(); });
    }

    // After the input is deleted the pointer is null: the name reads as empty and writes are
    // dropped.
    QVariant value() const override { return mInput ? mInput->name() : QString(); }
    void writeValue(const QVariant& value) override
    {
        if (mInput)
            mInput->setName(value.toString());
    }

private:
    QPointer<MixerInput> mInput;
};

} // namespace

MixerStripHeaderGraphicsWidget::MixerStripHeaderGraphicsWidget(MixerStrip* strip, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mStrip(strip)
    , mNameLabel(new EditableSimpleLabelGraphicsItem)
    , mKindLabel(new SimpleLabelGraphicsItem)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setContentsMargins(1, 5, 1, 5);
    layout->setSpacing(3);
    // The labels join the column first: a label outside any layout works out its size again on
    // each font, text and size policy it is given.
    layout->addItem(mKindLabel);
    layout->setAlignment(mKindLabel, Qt::AlignCenter);
    layout->addItem(mNameLabel);
    QFont kindFont = font();
    kindFont.setPixelSize(10);
    mKindLabel->setLabelFont(kindFont);
    mKindLabel->setColor(Qt::white);
    mKindLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Empty for a null strip, which is accepted here and gets neither a name binding nor a colour
    // connection.
    mKindLabel->setText(kindText(strip));
    QFont nameFont = font();
    nameFont.setPixelSize(12);
    mNameLabel->setLabelFont(nameFont);
    mNameLabel->setColor(Qt::white);
    mNameLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A name longer than the strip is wide (a compact strip's 57 pixels) ends in an ellipsis, the whole
    // name in its tooltip, instead of running into the next strip's.
    mNameLabel->elideMode = Qt::ElideRight;
    // An event input has no name of its own: its header shows and renames its event.
    if (auto* input = qobject_cast<MixerInput*>(strip))
        mNameLabel->setPropertyAccessor(new EventInputNameAccessor(input, mNameLabel));
    else if (strip)
        mNameLabel->setPropertyAccessor(strip->createPropertyAccessor(QByteArrayLiteral("name"), mNameLabel));
    setLayout(layout);
    if (strip)
        connect(strip, &MixerStrip::colorChanged, this, &MixerStripHeaderGraphicsWidget::update);
}

// The first matching type wins, and null or an unlisted kind gives an empty text.
// MixerBusGraphicsWidget::partsShape puts this text in its key, so bus strips with the same text
// share their recorded sizes.
QString MixerStripHeaderGraphicsWidget::kindText(const QObject* object)
{
    if (qobject_cast<const MixerInput*>(object))
        return tr("Event");
    if (qobject_cast<const MixerReturn*>(object))
        return tr("Return");
    if (qobject_cast<const MixerGroup*>(object))
        return tr("Group");
    if (qobject_cast<const MixerVCA*>(object))
        return tr("VCA");
    return QString();
}

QColor MixerStripHeaderGraphicsWidget::stripColor(const QString& name)
{
    static const QHash<QString, QColor> table {
        { QStringLiteral("Blue"), QColor(58, 133, 238) },
        { QStringLiteral("Cyan"), QColor(58, 178, 238) },
        { QStringLiteral("Green"), QColor(88, 238, 58) },
        { QStringLiteral("Magenta"), QColor(238, 58, 238) },
        { QStringLiteral("Red"), QColor(238, 79, 58) },
        { QStringLiteral("Yellow"), QColor(214, 238, 58) },
    };
    // The lookup is by exact name. An unknown or empty name gives an invalid colour, which paint
    // takes as no colour bar.
    return table.value(name);
}

// Gives colorChanged a slot without arguments to connect to; the overloads of
// QGraphicsItem::update could not be named there without a cast.
void MixerStripHeaderGraphicsWidget::update()
{
    QGraphicsWidget::update();
}

void MixerStripHeaderGraphicsWidget::updateSnapshot(Snapshot* snapshot)
{
    // Lets go of the earlier snapshot first, or its track changes would go on refreshing the dot
    // of a header that shows another one.
    if (mWatchedSnapshot)
        disconnect(mWatchedSnapshot, nullptr, this, nullptr);
    mWatchedSnapshot = snapshot;
    if (snapshot) {
        connect(snapshot, &Snapshot::snapshotTrackAdded, this, &MixerStripHeaderGraphicsWidget::updateScopeIndicator);
        connect(snapshot, &Snapshot::snapshotTrackRemoved, this, &MixerStripHeaderGraphicsWidget::updateScopeIndicator);
    }
    updateScopeIndicator();
}

void MixerStripHeaderGraphicsWidget::updateScopeIndicator()
{
    auto* strip = qobject_cast<MixerStrip*>(mStrip.data());
    Snapshot* shown = snapshot();
    // A missing snapshot or strip counts as out of scope, so the dot disappears with either.
    mInScope = shown && strip && shown->scopedStrips().contains(strip);
    update();
}

void MixerStripHeaderGraphicsWidget::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF bounds = boundingRect();
    painter->fillRect(bounds, Qt::black);
    const auto* strip = qobject_cast<const MixerStrip*>(mStrip.data());
    const QColor bar = strip ? stripColor(strip->color()) : QColor();
    // The bar covers the bottom 6 pixels of the black ground: in a header 50 high it runs from 44
    // to 50.
    if (bar.isValid())
        painter->fillRect(QRectF(bounds.left(), bounds.bottom() - 6, bounds.width(), 6), bar);
    if (mInScope) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(styleColor(QStringLiteral("Editor.Scope.Color")));
        // The dot's centre lies 5 to the right of the kind label's top right corner. With a radius
        // of 2.5 that leaves a gap of 2.5 after the text.
        const QPointF corner = mKindLabel->geometry().topRight();
        painter->drawEllipse(corner + QPointF(5, 0), 2.5, 2.5);
        painter->restore();
    }
}

// Strip base

MixerStripGraphicsWidget::MixerStripGraphicsWidget(MixerStrip* strip, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mObject(strip)
    , mFadeOverlay(new FadingGraphicsItem(this))
    , mUsabilityOverlay(new FadingGraphicsItem(this))
    , mSelectionOutline(new SelectionGraphicsItem(2, this))
{
    // The outline lies above the two overlays at 50, and these above the parts at 0, so fading a
    // strip does not dim its selection.
    mSelectionOutline->setZValue(100);
    mSelectionOutline->setVisible(false);
    connect(this, &QGraphicsWidget::geometryChanged, this, &MixerStripGraphicsWidget::resizeSelectionRect);
    mFadeOverlay->setZValue(50);
    if (strip) {
        connect(strip, &MixerStrip::fadedOutChanged, mFadeOverlay, &FadingGraphicsItem::setFadedOut);
        // fadedOutChanged tells of later changes only; a strip already faded when this widget is
        // made has to be asked.
        if (strip->isFadedOut())
            mFadeOverlay->setFadedOut(true);
    }
    mUsabilityOverlay->setZValue(50);
    setFlag(ItemIsSelectable);
    setFlag(ItemSendsScenePositionChanges);
}

MixerStripGraphicsWidget::~MixerStripGraphicsWidget()
{
    // The accessor has no parent, so nothing else deletes it. After complete() the pointer is null
    // and this does nothing.
    delete mOverviewVolume;
}

PropertyAccessor* MixerStripGraphicsWidget::overviewVolume() const
{
    // Made on first use and kept. An event input without a master bus has no volume object; the
    // result is then null and the next call tries again.
    if (!mOverviewVolume) {
        if (AutomatableObject* volume = volumeObject())
            mOverviewVolume = volume->createPropertyAccessor(QByteArrayLiteral("volume"), nullptr);
    }
    return mOverviewVolume;
}

CurveStrategyPointer MixerStripGraphicsWidget::valueCurveOf(const PropertyAccessor* accessor)
{
    // The curve the fader takes from the volume it is bound to.
    auto* numeric = accessor ? qobject_cast<NumericPropertyDescriptor*>(accessor->descriptor()) : nullptr;
    return numeric ? numeric->valueCurve() : CurveStrategyPointer();
}

CurveStrategyPointer MixerStripGraphicsWidget::volumeCurve() const
{
    // A built fader may show a flipped property, and its curve then belongs to that property
    // rather than to the volume.
    if (MixerFaderGraphicsWidget* shown = builtFader())
        return shown->valueCurve();
    return valueCurveOf(overviewVolume());
}

void MixerStripGraphicsWidget::prepareOverview()
{
    // paintBirdsEyeVolume reads mOverviewVolume but does not create it. Without this call an
    // unbuilt strip would show a bar over its full height, whatever its volume.
    if (!mComplete)
        overviewVolume();
}

void MixerStripGraphicsWidget::complete()
{
    // Adding an effect, the first flip and a width change can all lead here, so later calls have
    // to be harmless.
    if (mComplete)
        return;
    // Set before the parts are made, because the steps below call methods that test it;
    // ensureComplete would otherwise start a second build inside this one.
    mComplete = true;
    delete mOverviewVolume;
    mOverviewVolume = nullptr;
    QGraphicsLinearLayout* column = buildParts();
    // The fader's margins and the meter's width follow the strip width.
    updateStripWidth(mStripWidth);
    // Installed after the width is applied, so the parts are first laid out with their final
    // margins. The recordShapeHints call inside updateStripWidth found no layout and stored
    // nothing; the one below does it.
    setLayout(column);
    // Built on a strip already laid out: the parts take their places now, not on the next pass.
    if (!size().isEmpty())
        column->activate();
    recordShapeHints();
    // The flip logic given before the parts: bound now as a strip built at once binds it.
    if (MixerStripPropertyFlipLogic* logic = mFlipLogic) {
        // Ends the connection from flippedChanged to complete(), which has done its work.
        disconnect(logic, nullptr, this, nullptr);
        // Cleared first, or updatePropertyFlipLogic would take this for the logic it already has
        // and return without binding.
        mFlipLogic = nullptr;
        updatePropertyFlipLogic(logic);
    }
}

void MixerStripGraphicsWidget::ensureComplete() const
{
    // The method is const so that const callers can ask for the parts; the cast is limited to the
    // build itself.
    if (!mComplete)
        const_cast<MixerStripGraphicsWidget*>(this)->complete();
}

void MixerStripGraphicsWidget::setShapeHints(const std::shared_ptr<MixerStripShapeHints>& hints)
{
    // The object is shared: strips given the same hints read the sizes that the others record.
    mShapeHints = hints;
}

QString MixerStripGraphicsWidget::shapeKey() const
{
    // Kept while the parts are not built: what would change the shape builds them.
    if (!mComplete && mShapeKeyKnown)
        return mShapeKey;
    // A built strip works its key out each time, since effects added later can change its shape.
    const QString shape = partsShape();
    // A group bus at width 57 gets "MixerBusGraphicsWidget:Group/57". An empty shape stays an
    // empty key, which means that the size cannot be taken from another strip.
    mShapeKey = shape.isEmpty() ? QString() : shape + QLatin1Char('/') + QString::number(mStripWidth);
    mShapeKeyKnown = true;
    return mShapeKey;
}

void MixerStripGraphicsWidget::recordShapeHints()
{
    const QString key = shapeKey();
    // Only once the parts are laid out in their column.
    if (!mComplete || !layout() || !mShapeHints || key.isEmpty() || mShapeHints->hints.contains(key))
        return;
    // Stored in the order minimum, preferred, maximum, which are 0, 1 and 2 in Qt::SizeHint;
    // sizeHint uses the enum value as the index. The first strip to record a key settles it for
    // the others.
    mShapeHints->hints.insert(key,
        { QGraphicsWidget::sizeHint(Qt::MinimumSize), QGraphicsWidget::sizeHint(Qt::PreferredSize),
            QGraphicsWidget::sizeHint(Qt::MaximumSize) });
}

bool MixerStripGraphicsWidget::hasShapeHints() const
{
    const QString key = shapeKey();
    // True means an unbuilt strip can be laid out at its present width without making its parts.
    return mShapeHints && !key.isEmpty() && mShapeHints->hints.contains(key);
}

QSizeF MixerStripGraphicsWidget::sizeHint(Qt::SizeHint which, const QSizeF& constraint) const
{
    // Never built here: a strip not built yet is asked for its size while its row is laid out.
    if (!mComplete && mShapeHints && which <= Qt::MaximumSize) {
        // The constraint is ignored for known sizes. The test above keeps out Qt::MinimumDescent,
        // which has no entry in the three stored.
        const auto known = mShapeHints->hints.constFind(shapeKey());
        if (known != mShapeHints->hints.constEnd())
            return known->at(which);
    }
    // An unbuilt strip without a known shape also ends here and is measured without a column.
    return QGraphicsWidget::sizeHint(which, constraint);
}

MixerStripPropertyFlipLogic* MixerStripGraphicsWidget::flipLogic() const
{
    return mFlipLogic;
}

MixerStrip* MixerStripGraphicsWidget::object() const
{
    return qobject_cast<MixerStrip*>(mObject.data());
}

int MixerStripGraphicsWidget::handleKindFor(const QObject* object)
{
    if (qobject_cast<const MixerInput*>(object))
        return 0;
    if (qobject_cast<const MixerReturn*>(object))
        return 2;
    if (qobject_cast<const MixerVCA*>(object))
        return 3;
    // Groups have no test of their own, so a null object gets the group handle too. kindColorFor
    // falls back in the same way, which keeps handle and colour in agreement.
    return 1;
}

QColor MixerStripGraphicsWidget::kindColorFor(const QObject* object)
{
    if (qobject_cast<const MixerInput*>(object))
        return styleColor(QStringLiteral("MixerInputColor"));
    if (qobject_cast<const MixerReturn*>(object))
        return styleColor(QStringLiteral("MixerReturnColor"));
    if (qobject_cast<const MixerVCA*>(object))
        return styleColor(QStringLiteral("MixerVCAColor"));
    return styleColor(QStringLiteral("MixerGroupColor"));
}

int MixerStripGraphicsWidget::faderHandleKind() const
{
    return handleKindFor(object());
}

QColor MixerStripGraphicsWidget::kindColor() const
{
    return kindColorFor(object());
}

AutomatableObject* MixerStripGraphicsWidget::volumeObject() const
{
    // An event input's volume belongs to its event's master bus, so the fader binds to that object
    // instead of the strip's. The result can be null, and the fader then has nothing to bind.
    if (auto* input = qobject_cast<MixerInput*>(object()))
        return input->eventMasterBus();
    return object();
}

void MixerStripGraphicsWidget::releaseCurrent()
{
    if (!mCurrent)
        return;
    // A null strip in the event tells the scene that no strip is current.
    MixerStripCurrentEvent event(nullptr);
    sendSceneEvent(&event);
}

void MixerStripGraphicsWidget::setCurrent()
{
    // Further presses on the current strip send nothing.
    if (mCurrent)
        return;
    MixerStripCurrentEvent event(this);
    sendSceneEvent(&event);
    mCurrent = true;
}

void MixerStripGraphicsWidget::sendSceneEvent(QEvent* event)
{
    // sendEvent returns after the event is handled, which is why callers can pass events from
    // their stack. A strip outside a scene sends nothing.
    if (QGraphicsScene* shown = scene())
        QCoreApplication::sendEvent(shown, event);
}

void MixerStripGraphicsWidget::resizeSelectionRect()
{
    // The overlays and the outline are children outside the column, so no layout resizes them and
    // each new strip size has to be copied to them here.
    const QRectF bounds = boundingRect();
    mFadeOverlay->setRect(bounds);
    mUsabilityOverlay->setRect(bounds);
    QPainterPath path;
    path.addRoundedRect(bounds.adjusted(1, 1, -1, -1), 4, 4);
    mSelectionOutline->setPath(path);
}

void MixerStripGraphicsWidget::followStripWidth()
{
    EditorSettings* settings = EditorSettings::instance();
    // Called from the derived constructors, so a strip has a width before its parts are made.
    // Without settings it takes the normal width.
    updateStripWidth(settings ? settings->mixerStripWidth() : int(EditorSettings::NormalMixerStripWidth));
    // Once per strip, as it is made: a unique connection would compare it with every other strip's.
    if (settings)
        connect(settings, &EditorSettings::mixerStripWidthChanged, this, &MixerStripGraphicsWidget::updateStripWidth);
}

void MixerStripGraphicsWidget::updateStripWidth(int width)
{
    // Both are renewed before anything reads the key, because the width is part of it. If
    // complete() runs below, it calls this method again with the same width; mComplete is true by
    // then, so the inner call does not build once more.
    mStripWidth = width;
    mShapeKeyKnown = false;
    // A strip not yet built on a desk takes the new width as a built strip of its shape has it, or is built.
    if (!mComplete && mShapeHints && !hasShapeHints())
        complete();
    // Unbuilt strips have no fader to adjust; complete() comes back here once they do. Of the four
    // margins just the first and third depend on the width.
    if (MixerFaderGraphicsWidget* shown = builtFader()) {
        if (width == EditorSettings::CompactMixerStripWidth)
            shown->faderBase()->setMargins(1, 27, 5, 17);
        else
            shown->faderBase()->setMargins(14, 27, 18, 17);
    }
    setPreferredWidth(width);
    // A built strip gives the size of its shape at this width to the strips not yet built.
    recordShapeHints();
}

QVariant MixerStripGraphicsWidget::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // This change arrives after the fact, so isSelected() already gives the new state.
    if (change == ItemSelectedHasChanged)
        mSelectionOutline->setVisible(isSelected());
    return QGraphicsWidget::itemChange(change, value);
}

MixerStripGraphicsWidget* MixerStripGraphicsWidget::stripOfPart(QGraphicsItem* item)
{
    // Climbs until an item's parent is a strip and the item is its header, macro controls or
    // fader. For a label in a header the first step fails, as the header is no strip; the second,
    // from the header to the strip, matches. Items under another part of a strip, such as the
    // monitor buttons, give null unless a strip further up matches.
    for (QGraphicsItem* walk = item; walk; walk = walk->parentItem()) {
        QGraphicsItem* parent = walk->parentItem();
        auto* strip = parent ? qobject_cast<MixerStripGraphicsWidget*>(parent->toGraphicsObject()) : nullptr;
        if (strip && (walk == strip->header() || walk == strip->macroControls() || walk == strip->fader()))
            return strip;
    }
    return nullptr;
}

bool MixerStripGraphicsWidget::sceneEventFilter(QGraphicsItem*, QEvent* event)
{
    // Moves, releases and hovers pass through to the part; only presses concern the strip.
    if (event->type() != QEvent::GraphicsSceneMousePress)
        return false;
    return filterPartPress(static_cast<QGraphicsSceneMouseEvent*>(event));
}

bool MixerStripGraphicsWidget::filterPartPress(QGraphicsSceneMouseEvent* press)
{
    // Comes before the button is examined, so a right press makes the strip current as well.
    setCurrent();
    // True ends the press here, so a right click does not work the control under it. The context
    // menu arrives as an event of its own.
    if (press->button() == Qt::RightButton)
        return true;
    if (press->button() != Qt::LeftButton)
        return false;
    // The part does not see a press with Shift, so extending the selection over a fader leaves its
    // value alone.
    if (QApplication::keyboardModifiers() & Qt::ShiftModifier) {
        MixerStripRangeSelectEvent range(this);
        sendSceneEvent(&range);
        return true;
    }
    // A plain left press marks this strip as the anchor and then goes on to the part, which still
    // reacts to it.
    MixerStripAnchorEvent anchor(this);
    sendSceneEvent(&anchor);
    return false;
}

void MixerStripGraphicsWidget::updatePropertyFlipLogic(MixerStripPropertyFlipLogic* logic)
{
    // The same logic again (a context set anew) changes nothing.
    if (logic && logic == mFlipLogic)
        return;
    if (mFlipLogic)
        disconnect(mFlipLogic, nullptr, this, nullptr);
    // Unflipped, a strip not yet built shows its volume as built: the logic waits for its parts,
    // or for the first flip.
    if (!mComplete && (!logic || !logic->isFlipped())) {
        // Kept for complete(), which hands it back to this method once there is a fader. The
        // connection below makes the first flip build the parts.
        mFlipLogic = logic;
        if (logic)
            connect(logic, &MixerStripPropertyFlipLogic::flippedChanged, this, &MixerStripGraphicsWidget::complete);
        return;
    }
    if (!mComplete) {
        // Cleared so that complete() does not call back into this method with the logic being
        // replaced.
        mFlipLogic = nullptr;
        complete();
    }
    disconnectObjectFromFlippedStateUpdate(object());
    mFlipLogic = logic;
    // Without a logic the fader keeps its present accessor; only the overlay, the selectable flag
    // and the meter are brought up to date.
    if (!logic) {
        updateFaderState();
        return;
    }
    connect(logic, &MixerStripPropertyFlipLogic::flippedChanged, this, &MixerStripGraphicsWidget::updatePropertyAccessor);
    // The fader keeps the binding it has when the logic asks for the same property of the same
    // object: binding anew is most of what a new strip costs.
    mKeepSameBinding = true;
    // This call also does the binding: after connecting the strip's objects it ends in
    // showFlipLogicAccessor. The flag covers this one call, while later flips and effect changes
    // go through updatePropertyAccessor, which binds anew.
    connectObjectToFlippedStateUpdate(object());
    mKeepSameBinding = false;
}

void MixerStripGraphicsWidget::showFlipLogicAccessor()
{
    // The accessor comes without a parent, so this method must delete it or pass it on to the
    // fader.
    PropertyAccessor* wanted = mFlipLogic->accessorFor(volumeObject(), nullptr);
    MixerFaderGraphicsWidget* shown = fader();
    PropertyAccessor* current = shown ? shown->propertyAccessor() : nullptr;
    // The class is compared along with object and name: a range component and a plain accessor can
    // name the same property and are drawn differently.
    if (mKeepSameBinding && wanted && current && wanted->object() == current->object()
        && wanted->propertyName() == current->propertyName() && wanted->metaObject() == current->metaObject()) {
        delete wanted;
        // The binding stayed, but the logic is new, so whether the fader is usable and the meter
        // visible must still be worked out.
        updateFaderState();
        return;
    }
    setFaderPropertyAccessor(wanted);
}

void MixerStripGraphicsWidget::updateFlipConnections(AutomatableObject* object, bool connecting)
{
    if (!object)
        return;
    // The guard is set during the walk and the earlier value put back after it, so only the
    // outermost call binds the fader. A bus with three effects makes four calls and one binding.
    const bool wasGuarded = mGuard;
    mGuard = true;
    if (connecting) {
        // Unique connections let the same object be visited again, for a new logic or after an
        // effect is added, without running the slot twice per signal.
        connect(object, &AutomatableObject::modulatorAdded, this, &MixerStripGraphicsWidget::updatePropertyAccessor,
            Qt::UniqueConnection);
        connect(object, &AutomatableObject::modulatorRemoved, this, &MixerStripGraphicsWidget::updatePropertyAccessor,
            Qt::UniqueConnection);
    } else {
        disconnect(object, &AutomatableObject::modulatorAdded, this, &MixerStripGraphicsWidget::updatePropertyAccessor);
        disconnect(object, &AutomatableObject::modulatorRemoved, this, &MixerStripGraphicsWidget::updatePropertyAccessor);
    }
    // For an effect the cast gives null, so its call connects the modulator signals and goes no
    // deeper.
    auto* bus = qobject_cast<MixerBus*>(object);
    if (MixerBusEffectChain* chain = bus ? bus->effectChain() : nullptr) {
        if (connecting) {
            connect(chain, &EffectChain::effectAdded, this, &MixerStripGraphicsWidget::connectEffectToFlippedStateUpdate,
                Qt::UniqueConnection);
            connect(chain, &EffectChain::effectRemoved, this,
                &MixerStripGraphicsWidget::disconnectEffectFromFlippedStateUpdate, Qt::UniqueConnection);
            connect(chain, &EffectChain::effectMoved, this, &MixerStripGraphicsWidget::updatePropertyAccessor,
                Qt::UniqueConnection);
        } else {
            // Drops everything from the chain to this strip, including the constructor's
            // connection from effectAdded to complete(). updatePropertyFlipLogic builds the strip
            // before it comes here, so that slot has nothing left to do.
            disconnect(chain, nullptr, this, nullptr);
        }
        for (MixerEffect* effect : chain->effects())
            updateFlipConnections(effect, connecting);
    }
    mGuard = wasGuarded;
    if (!wasGuarded && mFlipLogic)
        showFlipLogicAccessor();
}

void MixerStripGraphicsWidget::connectObjectToFlippedStateUpdate(AutomatableObject* object)
{
    updateFlipConnections(object, true);
}

void MixerStripGraphicsWidget::disconnectObjectFromFlippedStateUpdate(AutomatableObject* object)
{
    updateFlipConnections(object, false);
}

void MixerStripGraphicsWidget::connectEffectToFlippedStateUpdate(MixerEffect* effect)
{
    // Called from the chain's signal with the guard off, this also binds the fader anew at its
    // end, as the added effect may change which accessor the logic gives.
    connectObjectToFlippedStateUpdate(effect);
}

void MixerStripGraphicsWidget::disconnectEffectFromFlippedStateUpdate(MixerEffect* effect)
{
    disconnectObjectFromFlippedStateUpdate(effect);
}

void MixerStripGraphicsWidget::updatePropertyAccessor()
{
    // While updateFlipConnections walks the effects, it does the binding itself at the end.
    if (!mFlipLogic || mGuard)
        return;
    setFaderPropertyAccessor(mFlipLogic->accessorFor(volumeObject(), nullptr));
}

void MixerStripGraphicsWidget::setFaderPropertyAccessor(PropertyAccessor* accessor)
{
    MixerFaderGraphicsWidget* shown = fader();
    // This method owns what it is given, so the accessor is deleted when there is no fader to take
    // it.
    if (!shown) {
        delete accessor;
        return;
    }
    // Done before the next call, in which the fader deletes the accessor it replaces. A null
    // accessor is allowed and leaves the fader unbound.
    if (PropertyAccessor* old = shown->propertyAccessor())
        disconnect(old, nullptr, this, nullptr);
    shown->setPropertyAccessor(accessor);
    updateFaderState();
}

bool MixerStripGraphicsWidget::showsFlippedProperty() const
{
    MixerFaderGraphicsWidget* shown = fader();
    PropertyAccessor* accessor = shown ? shown->propertyAccessor() : nullptr;
    // False without a logic or a binding, and also when a flipped strip still shows a property
    // other than the flipped one.
    return mFlipLogic && accessor && mFlipLogic->isFlippedProperty(accessor->object(), accessor->propertyName());
}

void MixerStripGraphicsWidget::updateFaderState()
{
    const bool showsFlipped = showsFlippedProperty();
    MixerFaderGraphicsWidget* shown = fader();
    // There are three cases. With no flip the fader is usable if it is bound. With a flip that
    // this strip shows it is usable, but its meter is hidden. With a flip that this strip has no
    // property for, the strip is faded and cannot be selected.
    const bool unflipped = !mFlipLogic || !mFlipLogic->isFlipped() || showsFlipped;
    const bool usable = shown && shown->propertyAccessor() && unflipped;
    mUsabilityOverlay->setFadedOut(!usable);
    // Qt also deselects an item that loses this flag, so a strip left out of a flip drops from the
    // selection.
    setFlag(ItemIsSelectable, unflipped);
    if (shown) {
        // The meter is scaled for the volume and would mislead beside another property. A VCA
        // strip sets no meter, hence the test.
        if (MeterDelegate* meter = shown->faderBase()->meter())
            meter->setVisible(!showsFlipped);
    }
    mHiddenInBirdsEye = !usable;
}

void MixerStripGraphicsWidget::paintBirdsEye(QPainter* painter)
{
    paintBirdsEyeVolume(painter);
}

void MixerStripGraphicsWidget::paintBirdsEyeVolume(QPainter* painter)
{
    if (mHiddenInBirdsEye)
        return;
    const QRectF bounds = boundingRect();
    const double height = bounds.height();
    // A strip not yet built shows its volume, as its fader will: the overview builds no strip,
    // and binds nothing either (binding may load files, and a load pumps the event loop).
    MixerFaderGraphicsWidget* shown = builtFader();
    PropertyAccessor* accessor = shown ? shown->propertyAccessor() : (mComplete ? nullptr : mOverviewVolume);
    const CurveStrategyPointer curve = shown ? shown->valueCurve() : valueCurveOf(accessor);
    // Turns a value into a distance from the bottom within the span. Without a curve every value
    // lands at 0.
    auto pos = [&](double value, double span) {
        return curve ? double(curve->positionOf(float(value), float(span), 0.0f)) : 0.0;
    };
    // Both are heights above the bottom edge. A descriptor that none of the cases below knows
    // keeps these values and fills the strip's full height.
    double low = 0.0;
    double high = height;
    PropertyDescriptor* descriptor = accessor ? accessor->descriptor() : nullptr;
    const QVariant value = accessor ? accessor->value() : QVariant();
    // For a range the bar reaches from the minimum to the maximum, whichever of the two the fader
    // is bound to.
    if (auto* component = qobject_cast<RangeComponentPropertyAccessor*>(accessor); component && component->range()) {
        RangePropertyAccessor* range = component->range();
        low = pos(range->minimumAccessor()->value().toDouble(), height);
        high = pos(range->maximumAccessor()->value().toDouble(), height);
    } else if (qobject_cast<FloatPropertyDescriptor*>(descriptor)) {
        // The bar runs between the curve's start and the value, in either direction. With the
        // start at 150 and the value at 50 it covers 50 to 150; at the start itself nothing is
        // drawn.
        const double a = pos(curve ? curve->startY() : 0.0, height);
        const double b = pos(value.toDouble(), height);
        low = qMin(a, b);
        high = qMax(a, b);
    } else if (auto* enumeration = qobject_cast<EnumPropertyDescriptor*>(descriptor)) {
        // At least one, so that the division below holds for an enumeration without names.
        const int count = qMax(1, int(enumeration->valueNames().size()));
        const double segment = height / count;
        // The position is taken over the height less one segment, so the last value still fits.
        // With four names and a height of 200 a segment is 50; on a linear curve index 2 of 0 to 3
        // lies at 100, and the bar covers 100 to 150.
        low = pos(value.toInt(), height - segment);
        high = low + segment;
    } else if (qobject_cast<BoolPropertyDescriptor*>(descriptor)) {
        // True fills the upper half and false the lower, so both states stay visible.
        low = value.toBool() ? height / 2 : 0.0;
        high = value.toBool() ? height : height / 2;
    } else if (qobject_cast<IntPropertyDescriptor*>(descriptor)) {
        low = 0.0;
        high = pos(value.toDouble(), height);
    }
    if (low != high) {
        QColor color = isSelected() ? SelectionGraphicsItem::selectionColour(true) : kindColor();
        // The colour goes through both overlays, so the bar dims with the strip whether it is
        // faded out or unusable.
        color = mFadeOverlay->fadedColor(color);
        color = mUsabilityOverlay->fadedColor(color);
        color.setAlpha(230);
        // Scene coordinates grow downwards, so heights are taken from the bottom: in bounds from 0
        // to 200, low 50 and high 150 give a rectangle from y 50 to 150.
        painter->fillRect(QRectF(bounds.left(), bounds.bottom() - high, bounds.width(), high - low), color);
    }
    QLinearGradient shade(bounds.topLeft(), bounds.bottomLeft());
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 25));
    painter->fillRect(bounds, shade);
}

QGraphicsLinearLayout* MixerStripGraphicsWidget::buildColumn(MixerStripHeaderGraphicsWidget* header,
    MacroControlsGraphicsWidget* macros, MonitorControlsGraphicsWidget* monitors, MixerFaderGraphicsWidget* fader)
{
    // The fader is connected here but not added to the column. Each buildParts adds it last, after
    // binding it, and so puts it below the other rows.
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addItem(header);
    layout->addItem(macros);
    layout->addItem(monitors);
    addChild(header);
    addChild(monitors);
    addChild(fader);
    connect(fader, &MixerFaderGraphicsWidget::handlePressed, this, &MixerStripGraphicsWidget::setCurrent);
    return layout;
}

// Bus strip

MixerBusGraphicsWidget::MixerBusGraphicsWidget(MixerBus* bus, QGraphicsItem* parent, PartsBuilding building)
    : MixerStripGraphicsWidget(bus, parent)
{
    // Before the layout: a widget outside any layout works out its whole size on each change.
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    followStripWidth();
    // A send or 3-EQ gives the strip a row of its own: a strip not yet built is built for it.
    if (building == BuildPartsOnDemand && bus && bus->effectChain())
        connect(bus->effectChain(), &EffectChain::effectAdded, this, &MixerStripGraphicsWidget::complete);
    // complete() needs buildParts and partsShape of this class, which the base constructor could
    // not reach yet.
    if (building == BuildPartsNow)
        complete();
}

QString MixerBusGraphicsWidget::partsShape() const
{
    auto* bus = qobject_cast<MixerBus*>(object());
    // Looks into nested chains as well: a send inside a chain inside the bus counts. For a plain
    // effect the cast to EffectChain gives null, whose empty list ends the search. It is a
    // std::function because the lambda has to call itself.
    std::function<bool(const EffectChain*)> hasOwnRow = [&](const EffectChain* chain) {
        for (MixerEffect* effect : chain ? chain->effects() : QList<MixerEffect*>()) {
            if (qobject_cast<MixerSend*>(effect) || qobject_cast<ThreeEQEffect*>(effect)
                || hasOwnRow(qobject_cast<EffectChain*>(effect)))
                return true;
        }
        return false;
    };
    // Without a volume to bind, the strip shows an unusable fader.
    if (!bus || !volumeObject() || hasOwnRow(bus->effectChain()))
        return QString();
    // The kind is part of the shape because one widget class serves event, group and return buses.
    return QString::fromLatin1(metaObject()->className()) + QLatin1Char(':') + MixerStripHeaderGraphicsWidget::kindText(bus);
}

QGraphicsLinearLayout* MixerBusGraphicsWidget::buildParts()
{
    auto* bus = qobject_cast<MixerBus*>(object());
    mHeader = new MixerStripHeaderGraphicsWidget(bus);
    mMacroControls = new MacroControlsGraphicsWidget;
    mMonitorControls = new MonitorControlsGraphicsWidget(bus);
    mFader = new MixerFaderGraphicsWidget(handleKindFor(bus));
    // Starts at the normal width; complete() calls updateStripWidth after this method, which
    // narrows it for a compact strip.
    mCompactMeter = new CompactMeter(1, 15.0);
    QGraphicsLinearLayout* layout = buildColumn(mHeader, mMacroControls, mMonitorControls, mFader);
    // The bus's quick effect controls: the 3-band equaliser strip above the sends.
    auto* threeEQ = new MacroThreeEQGraphicsWidget(bus);
    auto* sends = new MacroSendsGraphicsWidget(bus);
    addChild(threeEQ);
    addChild(sends);
    mMacroControls->contentLayout()->addItem(threeEQ);
    mMacroControls->contentLayout()->addItem(sends);
    if (AutomatableObject* volume = volumeObject())
        setFaderPropertyAccessor(volume->createPropertyAccessor(QByteArrayLiteral("volume"), nullptr));
    mCompactMeter->setMixerBus(bus);
    // Needs the accessor bound above, since the fader's curve comes from it.
    mCompactMeter->setScale(mFader->valueCurve());
    // The fader only uses the meter. The strip owns it and deletes it in its destructor.
    mFader->faderBase()->setMeter(mCompactMeter);
    layout->addItem(mFader);
    // Comes after the binding, so a meter first made here takes its scale from the fader. One
    // already made for the overview is kept.
    overviewMeter();
    return layout;
}

MixerBusGraphicsWidget::~MixerBusGraphicsWidget()
{
    // The fader outlives this body as a child item and must not keep the deleted meter. A strip
    // that was never built has no fader, and its null meter can still be deleted.
    if (mFader)
        mFader->faderBase()->setMeter(nullptr);
    delete mCompactMeter;
    delete mBirdsEyeMeter;
}

void MixerBusGraphicsWidget::updateStripWidth(int width)
{
    // Done before the base call, which may record the strip's size and should do so with the new
    // meter width. If that call builds the parts, the meter gets its width through complete().
    if (mCompactMeter)
        mCompactMeter->setWidth(width == EditorSettings::CompactMixerStripWidth ? 6.0 : 15.0);
    MixerStripGraphicsWidget::updateStripWidth(width);
}

void MixerBusGraphicsWidget::paintBirdsEye(QPainter* painter)
{
    // The volume bar comes first, so the meter is drawn over it.
    paintBirdsEyeVolume(painter);
    paintBirdsEyeMeter(painter);
}

BirdsEyeMeterDelegate* MixerBusGraphicsWidget::overviewMeter()
{
    // Made for the overview before the parts if it is painted first, and kept by them.
    if (!mBirdsEyeMeter) {
        mBirdsEyeMeter = new BirdsEyeMeterDelegate;
        mBirdsEyeMeter->setMixerBus(qobject_cast<MixerBus*>(object()));
        // The curve comes from the fader if there is one and otherwise from the overview's
        // accessor, so the meter and the volume bar use the same scale.
        mBirdsEyeMeter->setScale(volumeCurve());
    }
    return mBirdsEyeMeter;
}

void MixerBusGraphicsWidget::prepareOverview()
{
    // Called first so the volume accessor exists when the meter asks for its curve.
    MixerStripGraphicsWidget::prepareOverview();
    overviewMeter();
}

void MixerBusGraphicsWidget::paintBirdsEyeMeter(QPainter* painter)
{
    // Made with the parts or by prepareOverview, never in a paint.
    if (mBirdsEyeMeter)
        mBirdsEyeMeter->paint(*painter, boundingRect());
}

// VCA strip

MixerVCAGraphicsWidget::MixerVCAGraphicsWidget(MixerVCA* vca, QGraphicsItem* parent, PartsBuilding building)
    : MixerStripGraphicsWidget(vca, parent)
{
    // Set before the column exists, for the same reason as in the bus strip.
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    followStripWidth();
    if (building == BuildPartsNow)
        complete();
}

QString MixerVCAGraphicsWidget::partsShape() const
{
    // VCA strips all have the same parts, so the class name is enough. The shape is not empty, so
    // one built VCA strip gives its size to the others of its width.
    return QString::fromLatin1(metaObject()->className());
}

QGraphicsLinearLayout* MixerVCAGraphicsWidget::buildParts()
{
    auto* vca = qobject_cast<MixerVCA*>(object());
    mHeader = new MixerStripHeaderGraphicsWidget(vca);
    mMacroControls = new MacroControlsGraphicsWidget;
    mMonitorControls = new MonitorControlsGraphicsWidget(vca);
    mFader = new MixerFaderGraphicsWidget(3);
    // Takes the place that the equaliser and sends have in a bus strip, so the macro area still
    // stretches.
    auto* filler = new QGraphicsWidget;
    filler->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    mMacroControls->contentLayout()->addItem(filler);
    QGraphicsLinearLayout* layout = buildColumn(mHeader, mMacroControls, mMonitorControls, mFader);
    // Without a VCA the fader stays unbound. No meter is set, so the order of binding and adding
    // matters less here than in the bus strip.
    if (vca)
        setFaderPropertyAccessor(vca->createPropertyAccessor(QByteArrayLiteral("volume"), nullptr));
    layout->addItem(mFader);
    return layout;
}
