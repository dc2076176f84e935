#pragma once

#include "Parameter.h"

// A parameter that the game sets, with its stored range. Only the range so far.
class GameParameter : public Parameter
{
    Q_OBJECT
public:
    Q_INVOKABLE GameParameter() = default;

    double minimum() const { return doublePropertyValue("minimum"); }
    double maximum() const { return doublePropertyValue("maximum"); }
};
