#include "SourceControl/Perforce/PerforceOperation.h"
