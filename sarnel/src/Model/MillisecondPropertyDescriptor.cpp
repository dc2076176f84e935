/*
 * Gives a float property two units keyed by power of ten, so 10^3 ms is where seconds take over.
 */
#include "MillisecondPropertyDescriptor.h"

MillisecondPropertyDescriptor::MillisecondPropertyDescriptor(const QString& displayName, float defaultValue,
    CurveStrategyPointer curve, int combiningBehavior, QObject* parent)
    : FloatPropertyDescriptor(displayName, defaultValue, curve, combiningBehavior, parent)
{
    setUnits({ { 0, QStringLiteral(" ms") }, { 3, QStringLiteral(" sec") } });
}
