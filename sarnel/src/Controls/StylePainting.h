#pragma once

#include <QPixmap>

class QPainter;
class QPointF;

// The pixmap itself without `tint`; with it, a copy whose every pixel has the selection tint
// (alpha kept): controls show so that the objects they edit hold different values. The latest
// 20 tinted copies are cached by the source's cache key.
QPixmap tintedPixmap(const QPixmap& pixmap, bool tint);
// The plus sign, six units across in "Editor.Scope.Color", that marks a control whose property
// lies outside the current snapshot's scope. Leaves the painter's pen changed.
void drawScopeMarker(QPainter& painter, const QPointF& centre);
// The dashed 1.5-unit outline in "Editor.Scope.Color" that out-of-scope controls draw instead
// of themselves. Leaves the painter's pen and brush changed.
void setScopeOutlinePen(QPainter& painter);
// Makes the controls' images (":/3DPanner", ":/TriggerBehavior") available; they live in a
// static library. Safe to call again.
void initControlsResources();
