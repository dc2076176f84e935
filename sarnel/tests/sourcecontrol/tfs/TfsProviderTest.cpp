#include "TfsTestSupport.h"
