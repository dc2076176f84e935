#include "Controls/ControlSurfaceBindableSource.h"

#include <QScrollBar>

ControlSurfaceBindableRegistry* ControlSurfaceBindableRegistry::instance()
{
    static auto* registry = new ControlSurfaceBindableRegistry;
    return registry;
}

ControlSurfaceBindableRegistry::ControlSurfaceBindableRegistry()
{
    qRegisterMetaType<ControlSurfaceBindableSource*>();
    qRegisterMetaType<ControlSurfaceNonBindableRenderer*>();
    connect(this, &ControlSurfaceBindableRegistry::bindableSourceAddedPending, this,
            &ControlSurfaceBindableRegistry::registerBindableSourceDelayed, Qt::QueuedConnection);
    connect(this, &ControlSurfaceBindableRegistry::nonBindableRendererAddedPending, this,
            &ControlSurfaceBindableRegistry::registerNonBindableRendererDelayed, Qt::QueuedConnection);
}

void ControlSurfaceBindableRegistry::announce(ControlSurfaceBindableSource* source)
{
    mPendingSources.insert(source);
    emit bindableSourceAddedPending(source);
}

void ControlSurfaceBindableRegistry::announce(ControlSurfaceNonBindableRenderer* renderer)
{
    mPendingRenderers.insert(renderer);
    emit nonBindableRendererAddedPending(renderer);
}

void ControlSurfaceBindableRegistry::registerBindableSourceDelayed(ControlSurfaceBindableSource* bindable)
{
    if (!mPendingSources.remove(bindable) || mSources.contains(bindable))
        return;
    mSources.append(bindable);
    emit bindableSourceAdded(bindable);
}

void ControlSurfaceBindableRegistry::registerNonBindableRendererDelayed(ControlSurfaceNonBindableRenderer* renderer)
{
    if (!mPendingRenderers.remove(renderer) || mNonBindable.contains(renderer))
        return;
    mNonBindable.append(renderer);
    emit nonBindableRendererAdded(renderer);
}

void ControlSurfaceBindableRegistry::unregisterBindableSource(ControlSurfaceBindableSource* source)
{
    mPendingSources.remove(source);
    if (mSources.removeAll(source) > 0)
        emit bindableSourceRemoved(source);
}

bool ControlSurfaceBindableRegistry::containsSource(const ControlSurfaceBindableSource* source) const
{
    return isPending(source) || mSources.contains(const_cast<ControlSurfaceBindableSource*>(source));
}

bool ControlSurfaceBindableRegistry::isPending(const ControlSurfaceBindableSource* source) const
{
    return mPendingSources.contains(source);
}

void ControlSurfaceBindableRegistry::unregisterNonBindableRenderer(ControlSurfaceNonBindableRenderer* renderer)
{
    mPendingRenderers.remove(renderer);
    if (mNonBindable.removeAll(renderer) > 0)
        emit nonBindableRendererRemoved(renderer);
}

void ControlSurfaceBindableRegistry::registerScrollBar(QScrollBar* scrollBar)
{
    if (!scrollBar || mScrollBars.contains(scrollBar))
        return;
    mScrollBars.append(scrollBar);
    connect(scrollBar, &QObject::destroyed, this, &ControlSurfaceBindableRegistry::removeDestroyedScrollBar);
    emit scrollBarAdded(scrollBar);
}

void ControlSurfaceBindableRegistry::removeDestroyedScrollBar()
{
    // The sender is being destroyed: compare its address only.
    auto* scrollBar = static_cast<QScrollBar*>(sender());
    if (mScrollBars.removeAll(scrollBar) > 0)
        emit scrollBarRemoved(scrollBar);
}

ControlSurfaceBindableSource::ControlSurfaceBindableSource()
{
    ControlSurfaceBindableRegistry::instance()->announce(this);
}

ControlSurfaceBindableSource::~ControlSurfaceBindableSource()
{
    ControlSurfaceBindableRegistry::instance()->unregisterBindableSource(this);
}

ControlSurfaceNonBindableRenderer::ControlSurfaceNonBindableRenderer()
{
    ControlSurfaceBindableRegistry::instance()->announce(this);
}

ControlSurfaceNonBindableRenderer::~ControlSurfaceNonBindableRenderer()
{
    ControlSurfaceBindableRegistry::instance()->unregisterNonBindableRenderer(this);
}
