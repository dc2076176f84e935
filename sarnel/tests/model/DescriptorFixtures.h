#pragma once

#include "Model/PropertyDescriptor.h"

#include <QByteArray>

// One descriptor of every kind, built once per test binary and looked up by kind name:
// "float" (0..2000), "unitRange" (0..1), "frequency" (20..20000), "decibel" (-80..10),
// "millisecond" (0..10000), "percentage" (0..100), "semitone" (-24..24), "angle" (0..360),
// "labelledPercentage" ("Off" / "Full"), "fraction" (unit descriptor, 0..1),
// "metres" (unit " m", 0..100), "ratio" (1..100), "plainNumber" (0..300),
// "int" (0..10 with infinity, " voices"), "enum" (Off, Low, High from 5), "flags" (1, 2, 8),
// "bool", "text", "data", "timeline".
PropertyDescriptor* descriptorOfKind(const QByteArray& kind);
