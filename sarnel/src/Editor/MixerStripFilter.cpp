/*
 * Decides strip by strip whether a desk hides it, by the first source that is set: the followed
 * selection, then the mixer view, then the strip's own type. Both sources are weak pointers, so a
 * destroyed one reads as null and the decision falls to the next.
 */
#include "MixerStripFilter.h"

#include "ManagedObjectSelectionModel.h"
#include "Model/MixerInput.h"
#include "Model/MixerStrip.h"
#include "Model/UiMixerView.h"

MixerStripFilter::MixerStripFilter(QObject* parent)
    : QObject(parent)
{
}

ManagedObjectSelectionModel* MixerStripFilter::selectionModel() const
{
    return mSelectionModel.data();
}

UiMixerView* MixerStripFilter::uiMixerView() const
{
    return mUiMixerView.data();
}

bool MixerStripFilter::isFilteredOut(MixerStrip* strip) const
{
    // An empty selection still counts as a source and hides every strip; only a null model passes
    // the decision on.
    if (mSelectionModel)
        return !mSelectionModel->selection().contains(strip);
    if (mUiMixerView)
        return !mUiMixerView->assignedStrips().contains(strip);
    return qobject_cast<MixerInput*>(strip) != nullptr;
}

void MixerStripFilter::setSelectionModel(ManagedObjectSelectionModel* source)
{
    if (source == mSelectionModel)
        return;
    if (mSelectionModel)
        disconnect(mSelectionModel, nullptr, this, nullptr);
    mSelectionModel = source;
    emit filterChanged();
    if (source)
        connect(source, &ManagedObjectSelectionModel::selectionChanged, this, &MixerStripFilter::filterChanged);
}

void MixerStripFilter::setUiMixerView(UiMixerView* view)
{
    // Setting the same view again also comes through here, and disconnecting first keeps its
    // signals from being connected twice.
    if (mUiMixerView)
        disconnect(mUiMixerView, nullptr, this, nullptr);
    mUiMixerView = view;
    emit filterChanged();
    if (view) {
        connect(view, &UiMixerView::stripAdded, this, &MixerStripFilter::filterChanged);
        connect(view, &UiMixerView::stripRemoved, this, &MixerStripFilter::filterChanged);
    }
}
