// Opening files of the older tool: the progress dialog names the kind of file, the data set
// needs its temporary folder, and while no legacy decoder exists every conversion ends with
// the message that names the kind and the file, leaving the data set without a project.
#include "WorkspaceDataSet.h"
#include "../persistence/PersistenceTestSupport.h"
#include "FileSystem.h"
#include "ModelManager.h"
#include "ProgressDialog.h"
#include "ProjectTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

namespace {

// Records the titles of the progress dialogs shown while it lives.
class ProgressTitles : public QObject
{
public:
    ProgressTitles() { qApp->installEventFilter(this); }
    ~ProgressTitles() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<ProgressDialog*>(watched))
                titles.append(dialog->windowTitle());
        }
        return false;
    }

    QStringList titles;
};

class LegacyConversionTest : public ProjectFolderTest
{
protected:
    QString legacyFile(const char* name)
    {
        const QString path = QDir(folder.path()).filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?>\n<project/>\n");
        return path;
    }

    persistence_test::RecordingInterceptor boxes;
};

} // namespace

TEST_F(LegacyConversionTest, EachKindOfLegacyFileEndsWithItsConversionMessage)
{
    const struct
    {
        const char* name;
        const char* title;
        const char* kind;
    } cases[] = {
        { "Old.zjm", "Opening Morvik Workspace", "workspace" },
        { "Old.vkr", "Opening Morvik Project", "project" },
        { "Upper.VKR", "Opening Morvik Project", "project" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = legacyFile(c.name);
        boxes.texts.clear();
        ProgressTitles shown;
        {
            WorkspaceDataSet opened(path, nullptr);
            EXPECT_EQ(opened.workspace(), nullptr);
            EXPECT_TRUE(opened.loadWarnings().isEmpty());
        }
        EXPECT_EQ(shown.titles, QStringList { QString::fromLatin1(c.title) });
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_EQ(boxes.texts.first(),
            QStringLiteral("An error occurred while opening Morvik %1 \"%2\".").arg(QString::fromLatin1(c.kind), path));
        // Nothing is written beside the legacy file.
        EXPECT_FALSE(QDir(folder.path()).exists(QStringLiteral("Metadata")));
    }
}

TEST_F(LegacyConversionTest, WithoutItsTemporaryFolderTheDataSetRefusesToConvert)
{
    const QString path = legacyFile("Old.vkr");
    // The per-user folder lies below a plain file, so no temporary folder can be made there.
    QTemporaryDir blocked;
    ASSERT_TRUE(blocked.isValid());
    const QString plainFile = QDir(blocked.path()).filePath(QStringLiteral("file"));
    {
        QFile file(plainFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    qputenv("LOCALAPPDATA", plainFile.toUtf8());
    {
        WorkspaceDataSet opened(path, nullptr);
        EXPECT_EQ(opened.workspace(), nullptr);
    }
    qputenv("LOCALAPPDATA", userData.path().toUtf8());
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.first().startsWith(QStringLiteral("Unable to create project temporary directory in \"")))
        << boxes.texts.first().toStdString();
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("UnsavedProjects")));
}

namespace {

const char kUnsupported[] = "The event \"Door\" uses the following unsupported effect: Chorus";

// Stands in for the legacy import: an empty legacy project, with a warning.
ManagedObjectPtr decodeEmptyLegacyProject(QIODevice*, bool isWorkspace, const QString&, QStringList& warnings)
{
    Model* model = ModelManager::instance()->model(isWorkspace ? QStringLiteral("MorvikWorkspace") : QStringLiteral("MorvikProject"));
    Entity* entity = model ? model->entity(isWorkspace ? QStringLiteral("Workspace") : QStringLiteral("Project")) : nullptr;
    if (!entity)
        return ManagedObjectPtr();
    warnings.append(QString::fromLatin1(kUnsupported));
    return ManagedObjectPtr(entity->createGenericInstance(QUuid::createUuid()));
}

class DecodedLegacyConversionTest : public LegacyConversionTest
{
protected:
    void SetUp() override
    {
        LegacyConversionTest::SetUp();
        WorkspaceDataSet::setLegacyDecoder(decodeEmptyLegacyProject);
    }
    void TearDown() override { WorkspaceDataSet::setLegacyDecoder(nullptr); }
};

} // namespace

TEST_F(DecodedLegacyConversionTest, TheDecodedProjectIsWrittenAndMigratedInAConversionFolderOfItsOwn)
{
    ASSERT_NE(ModelManager::instance()->model(QStringLiteral("MorvikProject")), nullptr);
    const QString path = legacyFile("Old.vkr");
    WorkspaceDataSet opened(path, nullptr);
    // The legacy models' migration policies are not there yet: the conversion stops with its message.
    EXPECT_EQ(opened.workspace(), nullptr);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts.first(), QStringLiteral("An error occurred while opening Morvik project \"%1\".").arg(path));
    EXPECT_EQ(opened.loadWarnings(), QStringList { QString::fromLatin1(kUnsupported) });

    // The decoded objects went into one object file of the legacy model in the temporary folder.
    const QDir temporary(opened.fileSystem()->temporaryDirectoryPath());
    QFile intermediate(temporary.filePath(QStringLiteral("Old.vkr")));
    ASSERT_TRUE(intermediate.open(QIODevice::ReadOnly));
    const QByteArray written = intermediate.readAll();
    EXPECT_TRUE(written.contains("serializationModel=\"MorvikProject\"")) << written.constData();
    EXPECT_TRUE(written.contains("Project")) << written.constData();
    // Its conversion folder, named by a new id.
    const QStringList conversions = QDir(temporary.filePath(QStringLiteral("MorvikToSarnel"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(conversions.size(), 1);
    EXPECT_FALSE(QUuid(conversions.first()).isNull()) << conversions.first().toStdString();
    // Nothing is written beside the legacy file.
    EXPECT_FALSE(QDir(folder.path()).exists(QStringLiteral("Metadata")));
    EXPECT_FALSE(QDir(folder.path()).exists(QStringLiteral("MorvikToSarnel")));
}

