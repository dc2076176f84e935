// The project validator walks every object file of a project on its own thread, reporting its
// progress, and fails with one error naming the files that hold invalid objects.
#include "BuildTestProject.h"
#include "ProjectTestSupport.h"
#include "ManagedObjectDataSetRegistry.h"
#include "ProjectValidator.h"

#include <gtest/gtest.h>

#include "QueuedSignalLog.h"
#include <QTemporaryDir>

namespace {

// Long enough for slow builds (sanitizers); a wait ends as soon as its signal arrives.
constexpr int SignalTimeoutMs = 120000;

class ProjectValidatorTest : public ProjectFolderTest
{
protected:
    void SetUp() override
    {
        ProjectFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        BuildTestProject made;
        ASSERT_NE(made.addEvent(QStringLiteral("Music"), QStringLiteral("Theme")), nullptr);
        ASSERT_TRUE(made.dataSet->saveAs(projectFile()));
    }
};

} // namespace

TEST_F(ProjectValidatorTest, AValidProjectIsCheckedFileByFileAndPasses)
{
    WorkspaceDataSet dataSet(projectFile(), nullptr);
    ASSERT_NE(dataSet.workspace(), nullptr);
    const int files = dataSet.workspace()->dataSetRegistry()->fileMappers().size();
    ASSERT_GT(files, 0);

    ProjectValidator validator(dataSet.workspace());
    QueuedSignalLog range(&validator, &ProjectValidator::progressRangeChanged);
    QueuedSignalLog values(&validator, &ProjectValidator::progressValueChanged);
    QueuedSignalLog statuses(&validator, &ProjectValidator::statusChanged);
    QueuedSignalLog errors(&validator, &ProjectValidator::error);
    QueuedSignalLog finished(&validator, &ProjectValidator::finished);
    validator.start();
    ASSERT_TRUE(finished.wait(SignalTimeoutMs));
    EXPECT_TRUE(validator.result());
    EXPECT_EQ(errors.count(), 0);
    ASSERT_EQ(range.count(), 1);
    EXPECT_EQ(range.at(0), (QList<QVariant>{ 0, files }));
    ASSERT_EQ(values.count(), files);
    EXPECT_EQ(values.last().at(0).toInt(), files - 1);
    ASSERT_FALSE(statuses.isEmpty());
    for (const QVariantList& status : statuses.calls()) {
        const QString text = status.at(0).toString();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Checking ")) && text.endsWith(QStringLiteral(" for errors...")))
            << text.toStdString();
    }
}

TEST_F(ProjectValidatorTest, WithoutAProjectTheRunEndsAtOnceWithoutAMessage)
{
    ProjectValidator validator(nullptr);
    QueuedSignalLog errors(&validator, &ProjectValidator::error);
    QueuedSignalLog finished(&validator, &ProjectValidator::finished);
    validator.start();
    ASSERT_TRUE(finished.wait(SignalTimeoutMs));
    EXPECT_FALSE(validator.result());
    EXPECT_EQ(errors.count(), 0);

    ProjectValidatorCommandLine commandLine(nullptr);
    EXPECT_FALSE(commandLine.validate());
}

TEST_F(ProjectValidatorTest, TheCommandLineSinkWaitsForTheRunAndReturnsItsResult)
{
    WorkspaceDataSet dataSet(projectFile(), nullptr);
    ASSERT_NE(dataSet.workspace(), nullptr);
    ProjectValidatorCommandLine commandLine(dataSet.workspace());
    EXPECT_TRUE(commandLine.validate());
}
