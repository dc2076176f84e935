// The tool's settings classes are bound before anything reads the shared schema, as the application binds
// them at start. A fixture that starts a sound system reads the audio settings, and the first such read builds
// the process-wide model manager, which keeps the classes bound at that moment: bound here, before any test,
// every test sees the same settings objects whichever tests ran before it in the same process.
#include "AudioSettings.h"
#include "ModelManager.h"

#include <gtest/gtest.h>

namespace {

class ToolSettingsBinding : public ::testing::Environment
{
public:
    void SetUp() override { ModelManager::registerManagedObjectMetaObject(&AudioSettings::staticMetaObject); }
};

::testing::Environment* const sBinding = ::testing::AddGlobalTestEnvironment(new ToolSettingsBinding);

} // namespace
