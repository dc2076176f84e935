#pragma once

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
        qputenv("LOCALAPPDATA", mFolder->path().toLocal8Bit());
    }
    void TearDown() override
    {
        qunsetenv("LOCALAPPDATA");
        mFolder.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> mFolder;
};

inline ::testing::Environment* const sTemporaryUserData
    = ::testing::AddGlobalTestEnvironment(new TemporaryUserData);
