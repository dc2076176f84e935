#include "RuntimeAutomationTrack.h"

#include "RuntimeAutomatableObjectProperty.h"

RuntimeAutomatableObjectProperty* RuntimeAutomationTrack::automatableObjectProperty() const
{
    return mAutomatableObjectProperty.get();
}
