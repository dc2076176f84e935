// The runtime services a manager starts besides its models: the command system, the public handle table and
// the monitoring outlet, each in its own files.
#pragma once

#include "zevo_asyncmanager.h"
#include "zevo_common.h"
#include "zevo_monitoring_module.h"
#include "zevo_weakhandle_system.h"

