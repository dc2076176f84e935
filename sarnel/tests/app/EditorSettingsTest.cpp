#include "EditorSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(EditorSettingsTest, RecentFilesKeepTenNewestFirst)
{
    EditorSettings* settings = EditorSettings::instance();
    settings->setPropertyValue(QStringLiteral("recentFiles"), QStringList());
    for (int i = 0; i < 12; ++i)
        settings->addRecentFile(QStringLiteral("/p/%1.kavro").arg(i));
    QStringList files = settings->recentFiles();
    ASSERT_EQ(files.size(), 10);
    EXPECT_EQ(files.first(), QStringLiteral("/p/11.kavro"));
    EXPECT_EQ(files.last(), QStringLiteral("/p/2.kavro"));

    // A path already in the list moves to the front instead of doubling.
    settings->addRecentFile(QStringLiteral("/p/5.kavro"));
    files = settings->recentFiles();
    EXPECT_EQ(files.size(), 10);
    EXPECT_EQ(files.first(), QStringLiteral("/p/5.kavro"));
    EXPECT_EQ(files.count(QStringLiteral("/p/5.kavro")), 1);
}

TEST(EditorSettingsTest, DefaultOpenFolderIsNewestExistingProject)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("older")));
    for (const char* name : {"older/A.kavro", "B.kavro"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EditorSettings* settings = EditorSettings::instance();
    settings->setPropertyValue(QStringLiteral("recentFiles"), QStringList());
    settings->addRecentFile(dir.filePath(QStringLiteral("older/A.kavro")));
    settings->addRecentFile(dir.filePath(QStringLiteral("Gone.kavro")));
    EXPECT_EQ(settings->defaultOpenFolder(), dir.filePath(QStringLiteral("older")));

    settings->addRecentFile(dir.filePath(QStringLiteral("B.kavro")));
    EXPECT_EQ(settings->defaultOpenFolder(), dir.path());

    settings->setPropertyValue(QStringLiteral("recentFiles"), QStringList{dir.filePath(QStringLiteral("Gone.kavro"))});
    const QString examples = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                             QStringLiteral("/Zevo Sarnel/examples");
    const QString expected = QFileInfo::exists(examples + QStringLiteral("/Examples.kavro"))
                                 ? examples
                                 : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    EXPECT_EQ(settings->defaultOpenFolder(), expected);
}
