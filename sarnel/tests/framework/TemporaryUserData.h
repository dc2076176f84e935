#pragma once

#include "EnvironmentScope.h"

#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <memory>

// Points the per-user data folder at a temporary folder for the whole test program, so that
// data sets (which make their unsaved-project folder there), settings and logs never reach
// the real one. Including this header registers it once per program.
class TemporaryUserData : public ::testing::Environment
{
public:
    void SetUp() override
    {
        mFolder.reset(new QTemporaryDir);
        ASSERT_TRUE(mFolder->isValid());
        mEnvironment = std::make_unique<EnvironmentScope>();
        mEnvironment->set("LOCALAPPDATA", mFolder->path().toLocal8Bit());
    }
    void TearDown() override
    {
        // Back to the folder the program had (the test main's), not none: what the program writes at its exit
        // goes there, not into the user's home.
        mEnvironment.reset();
        mFolder.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> mFolder;
    std::unique_ptr<EnvironmentScope> mEnvironment;
};

inline ::testing::Environment* const sTemporaryUserData
    = ::testing::AddGlobalTestEnvironment(new TemporaryUserData);
