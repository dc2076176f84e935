/*
 * Checks the three answers of ProjectFileClassifier::classify against a temporary project: 1 for
 * an object file, 0 for a missing file that has its place in the project as an asset or plug-in,
 * and -1 for the other paths asked about. The fixture sets up one file system for the project and
 * one for its assets. The tests ask about a path, write the file and ask again, because existence
 * changes the answer for assets and plug-ins but not for object files.
 */
#include "SourceControl/ProjectFileClassifier.h"

#include "FileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ProjectFileClassifierTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        mProject.setSourceDirectory(QDir(mDir.path()));
        mProject.addContentType(ProjectFileClassifier::ObjectFileContent,
            { QStringLiteral("Metadata/Event"), { QStringLiteral("xml") } });
        // No suffixes are registered for plug-ins, yet the folder alone is not enough: reverb.txt
        // in it still gives -1.
        mProject.addContentType(ProjectFileClassifier::PluginContent, { QStringLiteral("Plugins"), {} });
        // Only the folder is made, so assets start out missing.
        ASSERT_TRUE(QDir(mDir.path()).mkpath(QStringLiteral("Assets/Music")));
        mAssets.setSourceDirectory(QDir(path("Assets")));
    }

    QString path(const char* relative) const { return mDir.path() + QLatin1Char('/') + QLatin1String(relative); }

    // Has to return void, since ASSERT_TRUE leaves the function with a plain return. A failure
    // ends this helper, not the test that called it.
    static void write(const QString& file)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("data");
    }

    QTemporaryDir mDir;
    FileSystem mProject;
    FileSystem mAssets;
};

TEST_F(ProjectFileClassifierTest, ObjectFilesAreProjectFilesWhetherOrNotTheyExist)
{
    const ProjectFileClassifier classifier(&mProject, &mAssets);
    const QString event = path("Metadata/Event/{6c3b}.xml");
    EXPECT_EQ(classifier.classify(event), 1);
    write(event);
    EXPECT_EQ(classifier.classify(event), 1);
    // Another suffix in the same folder is not an object file.
    EXPECT_EQ(classifier.classify(path("Metadata/Event/notes.txt")), -1);
}

TEST_F(ProjectFileClassifierTest, MissingAssetIsZeroUntilWritten)
{
    const ProjectFileClassifier classifier(&mProject, &mAssets);
    const QString asset = path("Assets/Music/theme.wav");
    EXPECT_EQ(classifier.classify(asset), 0);
    write(asset);
    EXPECT_EQ(classifier.classify(asset), -1);
    // A missing file outside the project's known folders.
    EXPECT_EQ(classifier.classify(path("Other/theme.wav")), -1);
}

TEST_F(ProjectFileClassifierTest, MissingPluginCountsOnlyWithALibraryName)
{
    const ProjectFileClassifier classifier(&mProject, &mAssets);
    EXPECT_EQ(classifier.classify(path("Plugins/reverb.so")), 0);
    EXPECT_EQ(classifier.classify(path("Plugins/reverb.txt")), -1);
    // A library name elsewhere is not a plug-in.
    EXPECT_EQ(classifier.classify(path("Tools/reverb.so")), -1);
    // Once the library exists it is no longer a missing plug-in, and the answer goes from 0 to -1.
    write(path("Plugins/reverb.so"));
    EXPECT_EQ(classifier.classify(path("Plugins/reverb.so")), -1);
}

TEST_F(ProjectFileClassifierTest, WithoutAssetFileSystemOnlyObjectFilesAndPluginsCount)
{
    // The asset file system may be null; the missing asset that gave 0 with one then gives -1.
    const ProjectFileClassifier classifier(&mProject, nullptr);
    EXPECT_EQ(classifier.classify(path("Assets/Music/theme.wav")), -1);
    EXPECT_EQ(classifier.classify(path("Metadata/Event/{1}.xml")), 1);
}

} // namespace
