#pragma once

#include "Exception.h"

// A project the tool must not open as it stands; its text is shown without further advice.
class ProjectMigrationException : public Exception
{
public:
    using Exception::Exception;
};
