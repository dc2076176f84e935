#include "RuntimeModule.h"
#include "RuntimeParameter.h"

// Placement of instruments on a game parameter's layout. Nothing is placed until the
// instrument twins create runtime instruments.
void RuntimeGameParameter::addModule(RuntimeModule*) { }

void RuntimeGameParameter::removeModule(RuntimeModule*) { }

void RuntimeGameParameter::repositionModule(RuntimeModule*) { }

void RuntimeGameParameter::moduleChanged(RuntimeModule*) { }
