// The tool's file dialogs answer a cancel with nothing and leave the chosen filter alone;
// temporary folders are made from a template and removed with their contents.
#include "FileDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Answers the next modal file dialog: accepts it on `path`, or rejects it when `path` is empty.
void answerNextDialog(const QString& path)
{
    QTimer::singleShot(0, [path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            answerNextDialog(path);
            return;
        }
        if (path.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        }
    });
}

} // namespace

TEST(FileDialogsTest, CancellingGivesNothingAndKeepsTheSelectedFilter)
{
    QTemporaryDir folder;
    QString filter = QStringLiteral("Projects (*.kavro)");
    answerNextDialog(QString());
    EXPECT_TRUE(selectOpenFileName(nullptr, QStringLiteral("Open"), folder.path(),
        QStringLiteral("Projects (*.kavro);;All (*)"), &filter, QFileDialog::DontUseNativeDialog)
                    .isEmpty());
    EXPECT_EQ(filter, QStringLiteral("Projects (*.kavro)"));
    answerNextDialog(QString());
    EXPECT_TRUE(selectOpenFileNames(nullptr, QStringLiteral("Open"), folder.path(), QString(), nullptr,
        QFileDialog::DontUseNativeDialog)
                    .isEmpty());
    answerNextDialog(QString());
    EXPECT_TRUE(selectExistingDirectory(nullptr, QStringLiteral("Folder"), folder.path(),
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog)
                    .isEmpty());
}

TEST(FileDialogsTest, AnAcceptedSaveDialogGivesTheChosenFile)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("Game.kavro"));
    answerNextDialog(path);
    EXPECT_EQ(selectSaveFileName(nullptr, QStringLiteral("Save"), folder.path(), QStringLiteral("Projects (*.kavro)"),
                  nullptr, QFileDialog::DontUseNativeDialog),
        path);
}

TEST(FileDialogsTest, TemporaryFoldersAreNewEachTimeAndRemovedWithTheirFiles)
{
    QTemporaryDir base;
    const QString pattern = QDir(base.path()).filePath(QStringLiteral("Project-XXXXXX"));
    const QDir first = makeTemporaryDirectory(pattern);
    const QDir second = makeTemporaryDirectory(pattern);
    ASSERT_TRUE(first.exists());
    ASSERT_TRUE(second.exists());
    EXPECT_NE(first.absolutePath(), second.absolutePath());
    EXPECT_TRUE(QFileInfo(first.absolutePath()).fileName().contains(QRegularExpression(QStringLiteral("^Project-[A-Za-z0-9]{6}$"))));
    QFile file(first.filePath(QStringLiteral("inside.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    removeTemporaryDirectory(first);
    EXPECT_FALSE(first.exists());
    EXPECT_TRUE(second.exists());
}

TEST(FileDialogsTest, AFolderThatCannotBeMadeGivesUpWithAnEmptyPath)
{
    QTemporaryDir base;
    // A plain file stands where the parent folder would have to be.
    const QString blocker = QDir(base.path()).filePath(QStringLiteral("file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QDir made = makeTemporaryDirectory(blocker + QStringLiteral("/sub/Project-XXXXXX"));
    EXPECT_TRUE(made.path() == QLatin1String(".") || made.path().isEmpty()) << made.path().toStdString();
    // Removing that result touches nothing, not the working folder.
    removeTemporaryDirectory(made);
    EXPECT_TRUE(QDir::current().exists());
}
