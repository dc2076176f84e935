#pragma once

// Files the benchmarks set up their projects with.

#include "copy_folder.h"

namespace ZevoBench {

using ZevoTest::copyFolder;

} // namespace ZevoBench
