#include "TimelineTestSupport.h"
