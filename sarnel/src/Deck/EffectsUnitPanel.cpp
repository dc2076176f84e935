#include "Deck/EffectsUnitPanel.h"

#include "Model/AutomatableObject.h"
#include "Model/Plugin.h"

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
    // A new plug-in effect's panel is built before its plug-in's description is read: until
    // then the plug-in is named by its identifier, and the title follows once it is set.
    if (Plugin* plugin = mEffect ? pluginOfOwner(mEffect) : nullptr) {
        connect(plugin, &Plugin::descriptionChanged, this, [this] {
            if (mEffect)
                setTitle(displayNameOf(mEffect));
        });
    }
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
