#include "Deck/EffectsUnitPanel.h"

#include "Model/AutomatableObject.h"

namespace {

QString displayNameOf(QObject* effect)
{
    auto* automatable = qobject_cast<AutomatableObject*>(effect);
    return automatable ? automatable->uiName() : QString();
}

} // namespace

EffectsUnitPanel::EffectsUnitPanel(QObject* effect, QGraphicsItem* parent)
    : DeckPanel(displayNameOf(effect), parent)
    , mEffect(qobject_cast<ManagedObject*>(effect))
{
    if (mEffect)
        mEffect->retain();
}

EffectsUnitPanel::~EffectsUnitPanel()
{
    if (ManagedObject* effect = mEffect) {
        mEffect = nullptr;
        effect->release();
    }
}

QObject* EffectsUnitPanel::targetObject() const
{
    return mEffect;
}

bool EffectsUnitPanel::isEffectUsable() const
{
    return mEffect && !mEffect->isMissing();
}
