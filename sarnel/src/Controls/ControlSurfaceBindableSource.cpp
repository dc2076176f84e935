#include "Controls/ControlSurfaceBindableSource.h"

ControlSurfaceBindableRegistry* ControlSurfaceBindableRegistry::instance()
{
    static ControlSurfaceBindableRegistry registry;
    return &registry;
}

void ControlSurfaceBindableRegistry::addSource(ControlSurfaceBindableSource* source)
{
    if (source && !mSources.contains(source))
        mSources.append(source);
}

void ControlSurfaceBindableRegistry::removeSource(ControlSurfaceBindableSource* source)
{
    if (mSources.removeAll(source) > 0)
        emit bindableSourceRemoved(source);
}

bool ControlSurfaceBindableRegistry::containsSource(const ControlSurfaceBindableSource* source) const
{
    return mSources.contains(const_cast<ControlSurfaceBindableSource*>(source));
}

void ControlSurfaceBindableRegistry::addNonBindableRenderer(ControlSurfaceNonBindableRenderer* renderer)
{
    if (renderer && !mNonBindable.contains(renderer))
        mNonBindable.append(renderer);
}

void ControlSurfaceBindableRegistry::removeNonBindableRenderer(ControlSurfaceNonBindableRenderer* renderer)
{
    mNonBindable.removeAll(renderer);
}

ControlSurfaceBindableSource::ControlSurfaceBindableSource()
{
    ControlSurfaceBindableRegistry::instance()->addSource(this);
}

ControlSurfaceBindableSource::~ControlSurfaceBindableSource()
{
    ControlSurfaceBindableRegistry::instance()->removeSource(this);
}

ControlSurfaceNonBindableRenderer::ControlSurfaceNonBindableRenderer()
{
    ControlSurfaceBindableRegistry::instance()->addNonBindableRenderer(this);
}

ControlSurfaceNonBindableRenderer::~ControlSurfaceNonBindableRenderer()
{
    ControlSurfaceBindableRegistry::instance()->removeNonBindableRenderer(this);
}
