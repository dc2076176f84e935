#pragma once

#include <QList>

class ManagedObject;
class MixerStrip;

// Lists in which strips of several kinds stand together keep one order of kinds: group buses
// (the master buses among them), then return buses, then event input buses, then VCAs. These
// functions keep lists in that order; none changes the model.

// The mixer strips among the objects, in order.
QList<MixerStrip*> mixerStripsOf(const QList<ManagedObject*>& objects);

// The number of strips before the first of that kind (returns or inputs for the second); the
// list's size when there is none.
int indexOfFirstMixerInput(const QList<MixerStrip*>& strips);
int indexOfFirstReturnOrInput(const QList<MixerStrip*>& strips);
int indexOfFirstMixerVCA(const QList<MixerStrip*>& strips);

// The index at which the strip may go when `wanted` (0 to the list's size) is asked: clamped into
// the section of its kind. A strip of no kind keeps the wanted index.
int mixerStripInsertLimit(const QList<MixerStrip*>& strips, const MixerStrip* strip, int wanted);
// The end of the strip's section.
int mixerStripInsertLimitAtEnd(const QList<MixerStrip*>& strips, const MixerStrip* strip);

// The strips by section, by case-folded name within each (an input bus by its event's name);
// strips with equal names keep their order in the list. Objects of no kind are dropped.
QList<MixerStrip*> sortMixerStripsByName(const QList<MixerStrip*>& strips);
// The strips by section, in their list order within each.
QList<MixerStrip*> groupMixerStripsByKind(const QList<MixerStrip*>& strips);
