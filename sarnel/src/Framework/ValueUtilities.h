#pragma once

#include <QtGlobal>

class QColor;
class QVariant;

// Texts "", "false" and "true" become bools; every other value is returned unchanged.
QVariant boolFromText(const QVariant& value);
uint hashVariant(const QVariant& value, uint seed);
uint hashColor(const QColor& color, uint seed);
