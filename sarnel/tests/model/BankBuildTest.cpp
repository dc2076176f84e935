// Building banks: the twin a bank writes through, the files a build may touch, and the
// browser rows a bank announces for its audio table and events.
#include "ProjectModelTestSupport.h"

#include "Model/Bank.h"
#include "Model/MasterBank.h"
#include "Model/MasterBankFolder.h"
#include "Model/NewObject.h"
#include "Model/Platform.h"
#include "Model/Runtime/RuntimeBank.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

class BankBuildTest : public ProjectMixerTest
{
protected:
    void SetUp() override
    {
        ProjectMixerTest::SetUp();
        folder = qobject_cast<MasterBankFolder*>(workspace->masterBankFolder());
        ASSERT_NE(folder, nullptr);
        platform = qobject_cast<Platform*>(workspace->platforms().value(0));
        ASSERT_NE(platform, nullptr);
        // The output folder sits inside a folder of the test's own, so "beside it" holds only what a build
        // wrote there, not what other programs leave in the system's temporary folder.
        ASSERT_TRUE(root.isValid());
        outputPath = root.filePath(QStringLiteral("output"));
        ASSERT_TRUE(QDir().mkpath(outputPath));
        UndoMacroScope scope(QStringLiteral("Output folder"));
        workspace->setPropertyValue("builtBanksOutputDirectory", outputPath);
    }

    Bank* newBank(const QString& name)
    {
        auto* bank = make<Bank>("Bank");
        if (bank)
            edit([&] {
                bank->setName(name);
                folder->addItem(bank);
            });
        return bank;
    }

    // Every file below the output folder and beside it.
    QStringList writtenFiles() const
    {
        QStringList files;
        QDir outside(outputPath);
        outside.cdUp();
        for (const QDir& dir : { QDir(outputPath), platform->builtBanksDirectory(), outside }) {
            for (const QString& name : dir.entryList({ QStringLiteral("*.bank") }, QDir::Files))
                files.append(dir.filePath(name));
        }
        return files;
    }

    MasterBankFolder* folder = nullptr;
    Platform* platform = nullptr;
    QTemporaryDir root;
    QString outputPath;
};

} // namespace

TEST_F(BankBuildTest, BuildingNeverReportsSuccessWithoutABankWriter)
{
    MasterBank* master = nullptr;
    for (Bank* bank : folder->banks()) {
        if (auto* found = qobject_cast<MasterBank*>(bank))
            master = found;
    }
    ASSERT_NE(master, nullptr);
    EXPECT_NE(qobject_cast<RuntimeMasterBank*>(master->runtimeBank()), nullptr);
    Bank* music = newBank(QStringLiteral("Music"));
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(qobject_cast<RuntimeMasterBank*>(music->runtimeBank()), nullptr);
    ASSERT_TRUE(platform->builtBanksDirectory().absolutePath().startsWith(QDir(outputPath).absolutePath()));

    for (Bank* bank : { static_cast<Bank*>(master), music }) {
        SCOPED_TRACE(bank->name().toStdString());
        bank->loadEvents();
        EXPECT_EQ(bank->build(platform, 88, 0), RuntimeBank::WriterUnavailable);
        EXPECT_TRUE(bank->runtimeBank()->audioTableEntries().isEmpty());
    }
    EXPECT_TRUE(writtenFiles().isEmpty());
    EXPECT_EQ(music->build(nullptr, 88, 0), RuntimeBank::WriterUnavailable);
}

TEST_F(BankBuildTest, ABankNameThatWouldLeaveTheOutputFolderIsRefused)
{
    Bank* bank = newBank(QStringLiteral("Level1"));
    ASSERT_NE(bank, nullptr);
    // A name that came in from a project file or a script, not through the checked setter.
    for (const char* name : { "../Outside", "sub/Level", "C:Level", "" }) {
        SCOPED_TRACE(name);
        {
            UndoMacroScope scope(QStringLiteral("Rename"));
            bank->setName(QString::fromLatin1(name));
        }
        EXPECT_EQ(bank->build(platform, 88, 0), Bank::InvalidBankName);
    }
    EXPECT_TRUE(writtenFiles().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(platform->builtBanksDirectory().filePath(QStringLiteral("../Outside.bank"))));
}

TEST_F(BankBuildTest, AudioTableAndEventsAreTheBanksBrowserRows)
{
    Bank* bank = newBank(QStringLiteral("Dialogue"));
    ASSERT_NE(bank, nullptr);
    ManagedObjectPtr table = createNewObject(bank, QStringLiteral("AudioTable"));
    ASSERT_NE(table.data(), nullptr);
    QSignalSpy rowInserted(bank, &Bank::workspaceItemInserted);
    {
        UndoMacroScope scope(QStringLiteral("Add table"));
        bank->setAudioTable(table.data());
    }
    ASSERT_EQ(bank->audioTable(), table.data());
    ASSERT_EQ(rowInserted.count(), 1);
    EXPECT_EQ(rowInserted.at(0).at(0).toInt(), 0);
    QSignalSpy rowRemoved(bank, &Bank::workspaceItemRemoved);
    {
        UndoMacroScope scope(QStringLiteral("Remove table"));
        bank->removeRelationshipDestinations("audioTable");
    }
    ASSERT_EQ(rowRemoved.count(), 1);
    EXPECT_EQ(bank->lookupPath(), QStringLiteral("bank:/Dialogue"));
}
