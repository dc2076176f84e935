/*
 * Binds two switches to a module and shows each only while it applies. setModule() gives each
 * switch an accessor or null, and from then on a change of the "Async" value decides anew whether
 * "Cut" is shown.
 */
#include "Deck/SoundTriggerControls.h"

#include "Controls/TwoColumnGraphicsLayout.h"
#include "Deck/DeckButtonIcons.h"
#include "Deck/DeckControls.h"
#include "Model/Module.h"
#include "Model/Timeline.h"
#include "PropertyAccessor.h"

#include <QGraphicsLinearLayout>

namespace {

ButtonControl* newSwitch(const QString& text, const QString& toolTip)
{
    auto* button = new ButtonControl(createTextButtonIcon(text, 34, 16), false);
    button->setToolTip(toolTip);
    return button;
}

} // namespace

SoundTriggerControls::SoundTriggerControls(QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , mAsync(newSwitch(QStringLiteral("Async"), tr("Trigger Asynchronously")))
    , mCut(newSwitch(QStringLiteral("Cut"), tr("Cut Playback when Untriggered")))
    , mAsyncFrame(new ItemFrameGraphicsWidget(mAsync, this))
    , mCutFrame(new ItemFrameGraphicsWidget(mCut, this))
{
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    addChild(mAsync);
    layout->addItem(mAsyncFrame);
    addChild(mCut);
    layout->addItem(mCutFrame);
    setLayout(layout);
    // Starts without a module, which leaves both switches without an accessor and hidden.
    setModule(nullptr);
}

void SoundTriggerControls::setModule(Module* module)
{
    // The old accessor has to be unhooked here, while the button still hands it out; the calls
    // below replace it.
    if (PropertyAccessor* old = mAsync->propertyAccessor())
        disconnect(old, &PropertyAccessor::valueChanged, this, &SoundTriggerControls::updateCutoffButtonVisiblity);
    mModule = module;
    const bool onTimeline = module && qobject_cast<Timeline*>(module->parameter());
    mAsync->setPropertyAccessor(
        module && module->supportsAsync() && onTimeline ? module->createPropertyAccessor("isAsync", nullptr) : nullptr);
    mAsyncFrame->setVisible(mAsync->propertyAccessor());
    // Any parameter will do here, timeline or not. Whether the switch appears is settled apart
    // from this, by isAsynchronous().
    mCut->setPropertyAccessor(module && module->parameter() ? module->createPropertyAccessor("isCutoff", nullptr) : nullptr);
    updateCutoffButtonVisiblity();
    if (PropertyAccessor* accessor = mAsync->propertyAccessor())
        connect(accessor, &PropertyAccessor::valueChanged, this, &SoundTriggerControls::updateCutoffButtonVisiblity);
}

void SoundTriggerControls::updateCutoffButtonVisiblity()
{
    auto* module = qobject_cast<Module*>(mModule.data());
    mCutFrame->setVisible(mCut->propertyAccessor() && module && module->isAsynchronous());
}

bool SoundTriggerControls::isAsyncShown() const
{
    // Visibility is judged relative to this widget, so the answer holds even while the widget
    // itself or the panel around it is hidden.
    return mAsyncFrame->isVisibleTo(this);
}

bool SoundTriggerControls::isCutShown() const
{
    return mCutFrame->isVisibleTo(this);
}
