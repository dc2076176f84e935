// The encoded-data cache of the command-line build, on copies of the example: a cache folder whose path
// is longer than the encoder takes fails its banks with that reason, and what killed builds left in the
// cache is cleared by the next build.
#include "CommandLineRunner.h"
#include "ExampleProjectWriter.h"
#include "ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDirIterator>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

namespace zevo_test_paths {
extern const char ZEVOSARNEL_CLI_PATH[];
extern const char EXAMPLE_PROJECT_PATH[];
extern const char PLUGIN_LIBRARIES[];
}

namespace {

class EncodingCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(userData.isValid());
        ASSERT_TRUE(runtime.isValid());
        ASSERT_TRUE(work.isValid());
    }

    // A copy of the example with its plug-ins in the folder; its project file.
    static QString copyExample(const QString& folder)
    {
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(copyFolder(QString::fromUtf8(zevo_test_paths::EXAMPLE_PROJECT_PATH), folder));
        QString error;
        EXPECT_TRUE(placeExamplePlugins(folder, QString::fromUtf8(zevo_test_paths::PLUGIN_LIBRARIES), &error))
            << error.toStdString();
        return exampleProjectFile(folder);
    }

    CommandLineResult build(const QString& projectFile) const
    {
        return runCommandLineTool(QString::fromUtf8(zevo_test_paths::ZEVOSARNEL_CLI_PATH), userData.path(),
            runtime.path(), { QStringLiteral("-build"), projectFile });
    }

    QTemporaryDir userData;
    QTemporaryDir runtime;
    QTemporaryDir work;
};

} // namespace

// A platform's cache folder is the project folder and "/.cache/vqzcache/<platform>": 24 more characters
// for Desktop, 23 for Mobile. The encoder takes cache folders of up to 253 characters.
TEST_F(EncodingCacheTest, ACacheFolderPathTooLongForTheEncoderFailsItsBanksWithThatReason)
{
    // From about 220 characters on the sound files' paths are too long for the encoder as well: those
    // builds fail, but by the sound files, not by the cache.
    const struct
    {
        int projectFolderLength;
        int exitCode;
        QStringList tooLong;
    } cases[] = {
        { 200, 0, {} },
        { 229, 1, {} },
        { 230, 1, { QStringLiteral("Desktop") } },
        { 231, 1, { QStringLiteral("Desktop"), QStringLiteral("Mobile") } },
        { 260, 1, { QStringLiteral("Desktop"), QStringLiteral("Mobile") } },
    };
    const QString base = QFileInfo(work.path()).canonicalFilePath();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.projectFolderLength);
        // Folders of at most 100 characters each, the last one ending in "z", whatever the temporary folder's
        // length: no step leaves one character, which no folder ("/" and a name) can take.
        QString folder = base;
        while (folder.size() < c.projectFolderLength) {
            int part = qMin(100, c.projectFolderLength - folder.size() - 1);
            if (c.projectFolderLength - folder.size() - 1 - part == 1)
                --part;
            ASSERT_GT(part, 0);
            folder += QLatin1Char('/') + QString(part - 1, QLatin1Char('p')) + QLatin1Char('z');
        }
        ASSERT_EQ(folder.size(), c.projectFolderLength);
        const CommandLineResult result = build(copyExample(folder));
        EXPECT_EQ(result.exitCode, c.exitCode) << result.said().toStdString();
        EXPECT_FALSE(result.said().contains(QStringLiteral("cannot start there"))) << result.said().toStdString();
        for (const QString& platform : { QStringLiteral("Desktop"), QStringLiteral("Mobile") }) {
            const QString cache = QDir(folder).filePath(QStringLiteral(".cache/vqzcache/") + platform);
            const QString refusal = QStringLiteral("the encoding cache folder \"%1\" cannot be used: its path is too long "
                                                   "for the encoder.")
                                        .arg(cache);
            EXPECT_EQ(result.said().contains(refusal), c.tooLong.contains(platform)) << result.said().toStdString();
        }
        // No folder cut short of the one asked for.
        const QStringList made = QDir(QDir(folder).filePath(QStringLiteral(".cache/vqzcache"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& name : made)
            EXPECT_TRUE(name == QLatin1String("Desktop") || name == QLatin1String("Mobile")) << name.toStdString();
    }
}

// Temporary files that killed builds left in the cache (old ones, and those named after a process that is
// gone) are gone after the next build; a young one of a store that may still run and the cache's own
// files stay.
TEST_F(EncodingCacheTest, TheNextBuildClearsWhatKilledBuildsLeftInTheCache)
{
    const QString folder = QDir(work.path()).filePath(QStringLiteral("Example"));
    const QString project = copyExample(folder);
    const QString cache = QDir(folder).filePath(QStringLiteral(".cache/vqzcache/Desktop"));
    ASSERT_TRUE(QDir().mkpath(cache));
    const struct
    {
        const char* name;
        int ageSeconds;
        bool stays;
    } planted[] = {
        { "0000ABCD.fobj.Xk3f9Q", 7200, false },
        { "0000ABCE.fobj.2147480000-3", 0, false },
        { "0000ABCF.fobj.Zz9aQ1", 0, true },
        { "0000ABD0.fobj", 7200, true },
    };
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const auto& p : planted) {
        const QString path = QDir(cache).filePath(QString::fromLatin1(p.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("left by a killed build");
        file.close();
        const struct timespec times[2] = { { time_t(now - p.ageSeconds), 0 }, { time_t(now - p.ageSeconds), 0 } };
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
    const CommandLineResult result = build(project);
    ASSERT_EQ(result.exitCode, 0) << result.out.toStdString();
    for (const auto& p : planted)
        EXPECT_EQ(QFileInfo::exists(QDir(cache).filePath(QString::fromLatin1(p.name))), p.stays) << p.name;
    // Whatever the build stored is a whole cache file.
    QDirIterator it(QDir(folder).filePath(QStringLiteral(".cache")), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        EXPECT_TRUE(name.endsWith(QLatin1String(".fobj")) || name == QLatin1String("0000ABCF.fobj.Zz9aQ1")) << name.toStdString();
    }
}
