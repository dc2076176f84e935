// Damaged project folders: each fault is reported with the file's path, the other files
// still open (or the open fails with the loader's message), and the folder is not changed.
#include "ProjectGraph.h"

#include "Exception.h"
#include "Log.h"

#include <QRegularExpression>

using namespace persistence_test;

namespace {

// Collects warnings while it lives.
class WarningCollector
{
public:
    WarningCollector()
    {
        sSelf = this;
        mPrevious = qInstallMessageHandler(&WarningCollector::handle);
    }
    ~WarningCollector()
    {
        qInstallMessageHandler(mPrevious);
        sSelf = nullptr;
    }
    QStringList warnings;

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (sSelf && type == QtWarningMsg)
            sSelf->warnings.append(message);
    }
    static WarningCollector* sSelf;
    QtMessageHandler mPrevious;
};

WarningCollector* WarningCollector::sSelf = nullptr;

struct Damage
{
    const char* label;
    // Changes one event folder file; returns what the warning must contain.
    void (*apply)(const QString& path, const QString& otherPath);
    // The folder's objects are still there after opening.
    bool objectsStay;
    const char* expectedText;
};

void truncate(const QString& path, const QString&)
{
    const QByteArray bytes = readAll(path);
    writeAll(path, bytes.left(bytes.size() / 2));
}

void unknownEntity(const QString& path, const QString&)
{
    QByteArray bytes = readAll(path);
    bytes.replace("class=\"EventFolder\"", "class=\"NoSuchEntity\"");
    writeAll(path, bytes);
}

void duplicateId(const QString& path, const QString& otherPath)
{
    // The other folder's file now claims this folder's id as well.
    const QByteArray mine = readAll(path);
    const QRegularExpression idPattern(QStringLiteral("id=\"(\\{[^\"]+\\})\""));
    const QString id = idPattern.match(QString::fromUtf8(mine)).captured(1);
    QByteArray other = readAll(otherPath);
    const QString otherId = idPattern.match(QString::fromUtf8(other)).captured(1);
    other.replace(otherId.toUtf8(), id.toUtf8());
    writeAll(otherPath, other);
}

void missingReference(const QString& path, const QString&)
{
    // Without the per-user files, whose folder contents would link the folder again.
    QDir(QFileInfo(path).absoluteDir().filePath(QStringLiteral("../../.user"))).removeRecursively();
    QByteArray bytes = readAll(path);
    const QRegularExpression folderLink(
        QStringLiteral("(<relationship name=\"folder\">\\s*<destination>)(\\{[^<]+\\})"));
    QString text = QString::fromUtf8(bytes);
    text.replace(folderLink, QStringLiteral("\\1{00000000-0000-0000-0000-0000000000ab}"));
    writeAll(path, text.toUtf8());
}

void notXml(const QString& path, const QString&)
{
    writeAll(path, QByteArray("this is not an object file\n\x01\x02"));
}

void emptyFile(const QString& path, const QString&)
{
    writeAll(path, QByteArray());
}

} // namespace

class BadInputTest : public PersistenceTest, public ::testing::WithParamInterface<Damage>
{
protected:
    void SetUp() override
    {
        PersistenceTest::SetUp();
        Project project(projectFolder());
        buildMinimalProject(project);
        const QList<ManagedObject*> folders = addEventFolders(project, 3);
        mDamagedId = folders.at(0)->id();
        mOtherId = folders.at(1)->id();
        mKeptId = folders.at(2)->id();
        ASSERT_TRUE(project.unit->save());
    }

    QString folderFile(const QUuid& id) const
    {
        return QDir(projectFolder())
            .filePath(QStringLiteral("Metadata/EventFolder/%1.xml").arg(id.toString()));
    }

    QUuid mDamagedId;
    QUuid mOtherId;
    QUuid mKeptId;
};

TEST_P(BadInputTest, FaultNamesTheFileAndTheRestOpens)
{
    const Damage& damage = GetParam();
    const QString damaged = folderFile(mDamagedId);
    damage.apply(damaged, folderFile(mOtherId));
    const QMap<QString, QByteArray> before = snapshotFiles(projectFolder());

    WarningCollector collector;
    {
        Project project(projectFolder());
        ASSERT_NO_THROW(project.registry()->load());
        ASSERT_NE(project.root(), nullptr);
        EXPECT_NE(project.find(mKeptId), nullptr) << "an intact file did not open";
        if (damage.objectsStay)
            EXPECT_NE(project.find(mDamagedId), nullptr);
        else
            EXPECT_EQ(project.find(mDamagedId), nullptr);
    }
    const QString text = collector.warnings.join(QLatin1Char('\n'));
    const QString expected = QString::fromLatin1(damage.expectedText);
    EXPECT_TRUE(text.contains(expected)) << text.toStdString();
    // The warning names the damaged file (for a duplicate, the file that lost).
    const QString named = QString::fromLatin1(damage.label) == QLatin1String("duplicate id")
        ? QFileInfo(folderFile(mOtherId)).fileName()
        : QFileInfo(damaged).fileName();
    EXPECT_TRUE(text.contains(named)) << text.toStdString();
    EXPECT_EQ(snapshotFiles(projectFolder()), before) << "opening changed the project folder";
}

INSTANTIATE_TEST_SUITE_P(Faults, BadInputTest,
    ::testing::Values(
        Damage { "truncated file", &truncate, false, "is either corrupted or not an Zevo Sarnel file" },
        Damage { "unknown entity", &unknownEntity, false, "is either corrupted or not an Zevo Sarnel file" },
        Damage { "duplicate id", &duplicateId, true,
            "contains objects with IDs that have already been loaded from" },
        Damage { "missing reference", &missingReference, true,
            "Could not find object with ID {00000000-0000-0000-0000-0000000000ab}" },
        Damage { "not xml", &notXml, false, "is either corrupted or not an Zevo Sarnel file" },
        Damage { "empty file", &emptyFile, false, "is empty." }),
    [](const ::testing::TestParamInfo<Damage>& info) {
        QString name = QString::fromLatin1(info.param.label);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

TEST_F(BadInputTest, ProjectWithoutRootFailsCleanlyAndLeavesTheFolderAlone)
{
    QFile::remove(QDir(projectFolder()).filePath(QStringLiteral("Metadata/Workspace.xml")));
    const QMap<QString, QByteArray> before = snapshotFiles(projectFolder());
    {
        Project project(projectFolder());
        try {
            project.registry()->load();
            FAIL() << "a project without root opened";
        } catch (const Exception& exception) {
            EXPECT_EQ(exception.message(),
                QStringLiteral("The project could not be loaded as it contains no root project object."));
        }
        EXPECT_TRUE(project.registry()->isLazyLoadingEnabled());
        EXPECT_FALSE(project.unit->isIgnoringChanges());
    }
    EXPECT_EQ(snapshotFiles(projectFolder()), before);
}
