// Where a never-saved project goes: always a folder of its own named after it, never inside
// another project's folder, never over an existing project, never a name with a leading ".".
#include "ProjectSaveLocation.h"

#include "EditorSettings.h"
#include "../persistence/PersistenceTestSupport.h"
#include "ProjectTestSupport.h"

#include <QFile>

namespace {

class ProjectSaveLocationTest : public ProjectFolderTest
{
protected:
    // Paths below the folder of the current case.
    QString at(const QString& relative) const { return QDir(base).absoluteFilePath(relative); }
    void makeFile(const QString& relative)
    {
        QDir().mkpath(QFileInfo(at(relative)).absolutePath());
        QFile file(at(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    persistence_test::RecordingInterceptor boxes;
    QString base;
};

TEST_F(ProjectSaveLocationTest, AProjectGetsAFolderOfItsOwnAndNeverReplacesAnother)
{
    const QString refusedExisting
        = QStringLiteral("Sarnel was unable to save to \"%1\" as there is already a project at that location.");
    const struct
    {
        const char* name;
        const char* prepare; // a file made first, relative to the folder ("" for none)
        const char* emptyFolder; // a folder made first ("" for none)
        const char* chosen;
        const char* result; // "" when refused
        const char* refusal; // message when refused ("" for none)
    } cases[] = {
        { "a new name gets its own folder", "", "", "Game.kavro", "Game/Game.kavro", "" },
        { "an empty folder named like it becomes its folder", "", "Game", "Game/Game.kavro", "Game/Game.kavro", "" },
        { "never inside another project's folder", "Other/Other.kavro", "", "Other/Game.kavro", "Game/Game.kavro", "" },
        { "an existing project is refused", "Game/Game.kavro", "", "Game/Game.kavro", "", "existing" },
        { "a folder holding a project is refused", "Game/Old.kavro", "", "Game.kavro", "", "existing" },
        { "a leading dot is refused", "", "", ".Game.kavro", "", "Sarnel cannot save a project with a name containing a leading \".\" character." },
        { "an empty file name is no answer", "", "", "", "", "" },
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        base = QDir(folder.path()).absoluteFilePath(QStringLiteral("case%1").arg(++index));
        ASSERT_TRUE(QDir().mkpath(base));
        boxes.texts.clear();
        if (*c.prepare)
            makeFile(QString::fromLatin1(c.prepare));
        if (*c.emptyFolder) {
            ASSERT_TRUE(QDir().mkpath(at(QString::fromLatin1(c.emptyFolder))));
        }
        const QString chosen = *c.chosen ? at(QString::fromLatin1(c.chosen)) : QString();
        const QString result = checkProjectSaveTarget(chosen);
        EXPECT_EQ(result, *c.result ? at(QString::fromLatin1(c.result)) : QString());
        if (*c.result) {
            EXPECT_TRUE(QFileInfo(QFileInfo(result).absolutePath()).isDir());
            EXPECT_TRUE(boxes.texts.isEmpty());
            EXPECT_EQ(EditorSettings::instance()->recentFiles().value(0), result);
        } else if (QByteArray(c.refusal) == "existing") {
            ASSERT_EQ(boxes.texts.size(), 1);
            EXPECT_EQ(boxes.texts.first(), refusedExisting.arg(at(QStringLiteral("Game"))));
        } else {
            EXPECT_EQ(boxes.texts, *c.refusal ? QStringList { QString::fromLatin1(c.refusal) } : QStringList());
        }
        // A refused leading dot makes no folder.
        if (QByteArray(c.chosen).startsWith('.')) {
            EXPECT_FALSE(QDir(at(QStringLiteral(".Game"))).exists());
        }
    }
}

} // namespace
