#pragma once

#include <QList>

class ManagedObject;
class MixerStrip;

// The mixer strips among the objects, in order.
QList<MixerStrip*> mixerStripsOf(const QList<ManagedObject*>& objects);
// The wanted index of a new strip among the strips of a grouping, clamped so that group buses
// stay ahead of return buses and return buses ahead of event input buses.
int mixerStripInsertLimit(const QList<MixerStrip*>& strips, const MixerStrip* strip, int wanted);
