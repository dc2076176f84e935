/*
 * Builds the deck for one game parameter and rebuilds it whenever another object is set.
 * setObject() drops the old units and connections, stores the new parameter and fills a fresh unit
 * with a value panel and, unless the parameter is built-in, a seek speed panel. The panels make
 * their controls from the parameter and a property name, and keep no copy of the values. The title
 * methods go through parameter(), which is null while no parameter is set.
 */
#include "Deck/ParameterDeckWidget.h"

#include "Controls/GraphicsLinearLayout.h"
#include "Deck/DeckButtonIcons.h"
#include "Deck/DeckControls.h"
#include "Deck/DeckPanelsLayout.h"
#include "Deck/DeckUnitGraphicsWidget.h"
#include "Deck/DialControl.h"
#include "Framework/SelectionTint.h"
#include "Model/GameParameter.h"
#include "PropertyAccessor.h"

#include <QGraphicsLinearLayout>

namespace {

QIcon sidechainSwitchIcon()
{
    return createTwoStateIcon(
        QStringLiteral(":/Mixer/SidechainOnButtonOff.png"), QStringLiteral(":/Mixer/SidechainOnButtonOn.png"));
}

} // namespace

ParameterDeckWidget::~ParameterDeckWidget()
{
    // Runs before mParameter and the base class are destroyed, so the units go while the deck is
    // still whole.
    removeAllUnits();
}

Parameter* ParameterDeckWidget::parameter() const
{
    return qobject_cast<Parameter*>(mParameter.data());
}

QString ParameterDeckWidget::title() const
{
    Parameter* shown = parameter();
    return shown ? shown->name() : QString();
}

PropertyAccessor* ParameterDeckWidget::createTitleAccessor(QObject* parent)
{
    Parameter* shown = parameter();
    // A built-in parameter keeps its name.
    if (!shown || shown->isBuiltIn())
        return nullptr;
    return shown->createPropertyAccessor("name", parent);
}

bool ParameterDeckWidget::canShowObject(QObject* object) const
{
    return qobject_cast<GameParameter*>(object);
}

// Order matters: parameter() yields the old object until mParameter is assigned, so the disconnect
// has to come first. Otherwise renaming the old parameter would go on emitting titleChanged here.
void ParameterDeckWidget::setObject(QObject* object)
{
    removeAllUnits();
    if (Parameter* previous = parameter())
        disconnect(previous, nullptr, this, nullptr);
    // A Parameter that is not a GameParameter is stored and gives a title, but gets no unit. Null
    // leaves the deck empty.
    mParameter = qobject_cast<Parameter*>(object);
    auto* game = qobject_cast<GameParameter*>(object);
    if (!game)
        return;
    connect(game, &Parameter::nameChanged, this, &DeckWidget::titleChanged);
    auto* unit = new DeckUnitGraphicsWidget(0);
    unit->panelsLayout()->addPanel(new ParameterValuePanel(game));
    if (!game->isBuiltIn())
        unit->panelsLayout()->addPanel(new ParameterSeekSpeedPanel(game));
    addChild(unit);
    unitsLayout()->addItem(unit);
}

ParameterValuePanel::ParameterValuePanel(GameParameter* parameter, QGraphicsItem* parent)
    : DeckPanel(QObject::tr("Value"), parent)
    , mParameter(parameter)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setSpacing(0);
    if (parameter->isBuiltIn()) {
        layout->setContentsMargins(12, 0, 12, 0);
    } else {
        layout->setContentsMargins(12, 22, 12, 0);
        mHold = addButtonControl(parameter, "isHeld", sidechainSwitchIcon(), true);
        layout->addItem(mHold);
    }
    // The equal stretches above and below the dial share the spare height: 40 spare pixels become
    // 20 on each side.
    layout->addStretch(1);
    mCursor = addDialControl(
        parameter, "cursorPosition", styleColor(QStringLiteral("MixerDialBezel.GainParameterColor")), DeckDialControl::Large);
    mCursor->setWidenedCaption();
    mCursor->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    layout->addItem(mCursor);
    layout->addStretch(1);
    setLayout(layout);
}

QObject* ParameterValuePanel::targetObject() const
{
    return mParameter.data();
}

ParameterSeekSpeedPanel::ParameterSeekSpeedPanel(GameParameter* parameter, QGraphicsItem* parent)
    : DeckPanel(QObject::tr("Seek Speed"), parent)
    , mParameter(parameter)
{
    auto* layout = new QGraphicsLinearLayout(Qt::Vertical);
    layout->setContentsMargins(12, 22, 12, 0);
    layout->setSpacing(0);
    mAsymmetric = addButtonControl(parameter, "seekSpeedAsymmetric", sidechainSwitchIcon(), true);
    layout->addItem(mAsymmetric);
    layout->addStretch(1);

    auto* speeds = new QGraphicsLinearLayout(Qt::Vertical);
    speeds->setContentsMargins(0, 0, 0, 0);
    speeds->setSpacing(6);
    const QColor time = styleColor(QStringLiteral("MixerDialBezel.TimeParameterColor"));
    mSeekSpeedDial = addDialControl(parameter, "seekSpeed", time, DeckDialControl::Large);
    speeds->addItem(mSeekSpeedDial);
    // Edits the same property as the dial, so the speed carries over when the switch swaps one
    // control for the other.
    mSeekSpeedBox = addNumberBoxControl(parameter, "seekSpeed", time, true);
    speeds->addItem(mSeekSpeedBox);
    mSeekSpeedDescendingBox = addNumberBoxControl(parameter, "seekSpeedDescending", time, true);
    speeds->addItem(mSeekSpeedDescendingBox);
    layout->addItem(speeds);
    layout->addStretch(1);
    setLayout(layout);

    if (PropertyAccessor* accessor = mAsymmetric->propertyAccessor())
        QObject::connect(accessor, &PropertyAccessor::valueChanged, this, [this] { updateVisibility(); });
    // Sets the first state, since the connection reports later changes only. All three speed
    // controls must exist by now.
    updateVisibility();
}

void ParameterSeekSpeedPanel::updateVisibility()
{
    // Without a parameter the speeds count as symmetric: the dial shows and both boxes hide.
    const bool asymmetric = mParameter && mParameter->boolPropertyValue("seekSpeedAsymmetric");
    mSeekSpeedDial->setVisible(!asymmetric);
    mSeekSpeedBox->setVisible(asymmetric);
    mSeekSpeedDescendingBox->setVisible(asymmetric);
}
