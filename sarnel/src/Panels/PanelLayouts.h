#pragma once

#include <QMarginsF>
#include <Qt>

class QGraphicsLinearLayout;
class SimpleLabelGraphicsItem;
class QString;

// A linear layout with the spacing and contents margins the deck panels give their rows and
// columns (no margins unless given).
QGraphicsLinearLayout* newLinearLayout(Qt::Orientation orientation, qreal spacing, const QMarginsF& margins = {});
// A panel's caption label in the 10-pixel font.
SimpleLabelGraphicsItem* newSmallLabel(const QString& text);
