#pragma once

#include "Model/WorkspacePlugins.h"
