#include "zevo_codec.h"
