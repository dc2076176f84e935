#pragma once

#include "ManagedObject.h"

// The base of event tracks and automation lanes: only the lane height so far.
class Track : public ManagedObject
{
    Q_OBJECT
public:
    int uiTrackHeight() const { return intPropertyValue("uiTrackHeight"); }
    // The lane height of the views; transient, never saved.
    void setUiTrackHeight(int height) { setPropertyValue("uiTrackHeight", height); }
    void propertyChanged(ManagedPropertyChangeEvent* event) override;

signals:
    void uiTrackHeightChanged(int height);
};
