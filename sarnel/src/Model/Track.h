#pragma once

#include "ManagedObject.h"

// The base of event tracks and automation lanes: only the lane height so far.
class Track : public ManagedObject
{
    Q_OBJECT
public:
    int uiTrackHeight() const { return intPropertyValue("uiTrackHeight"); }
    void propertyChanged(ManagedPropertyChangeEvent* event) override;

signals:
    void uiTrackHeightChanged(int height);
};
