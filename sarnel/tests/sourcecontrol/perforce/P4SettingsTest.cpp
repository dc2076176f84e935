/*
 * Checks what is kept in the settings: passwords, which protect seals under a key file and
 * unprotect opens again, and the workspace form, which has to fit the current workspace and user.
 * Values that unprotect cannot open come back unchanged, and its flag tells the caller which case
 * occurred. The password tests share a fixture that moves the user's data folder into a temporary
 * one.
 */
#include "SourceControl/Perforce/P4PasswordProtection.h"
#include "SourceControl/Perforce/P4WorkspaceForm.h"

#include "../../framework/EnvironmentScope.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// The user's data in a folder of the test, so the key file is the test's own.
class P4PasswordProtectionTest : public ::testing::Test
{
protected:
    P4PasswordProtectionTest()
    {
        // The key file's place follows from these variables. The first two are cleared so that
        // XDG_DATA_HOME decides, and the key ends up in the test's folder instead of the real
        // user's.
        mEnvironment.unset("LOCALAPPDATA");
        mEnvironment.unset("APPDATA");
        mEnvironment.set("XDG_DATA_HOME", mData.path().toUtf8());
    }

    EnvironmentScope mEnvironment;
    QTemporaryDir mData;
};
} // namespace

TEST_F(P4PasswordProtectionTest, APasswordIsStoredEncryptedUnderAKeyOnlyTheUserCanRead)
{
    const QString password = QStringLiteral("s\u00e9cret-42");
    const QString stored = P4PasswordProtection::protect(password);
    EXPECT_TRUE(P4PasswordProtection::isProtected(stored));
    EXPECT_FALSE(stored.contains(password));
    EXPECT_NE(P4PasswordProtection::protect(password), stored) << "a fresh nonce each time";
    bool wasProtected = false;
    EXPECT_EQ(P4PasswordProtection::unprotect(stored, &wasProtected), password);
    EXPECT_TRUE(wasProtected);

    const QString keyFile = P4PasswordProtection::keyFilePath();
    // Has to hold before going on, as the checks below would otherwise look at a key outside the
    // test's folder.
    ASSERT_TRUE(keyFile.startsWith(mData.path()));
    EXPECT_EQ(QFileInfo(keyFile).size(), 32);
    // Removes the owner's read and write bits, which Qt may report as both owner and user, and
    // requires that nothing is left: no access for group or others and no execute bit.
    EXPECT_EQ(QFile::permissions(keyFile) & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                               | QFileDevice::WriteUser),
              QFileDevice::Permissions());
    QFile key(keyFile);
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    EXPECT_FALSE(key.readAll().contains(password.toUtf8()));

    // An empty password is stored as an empty value, not as sealed data.
    EXPECT_TRUE(P4PasswordProtection::protect(QString()).isEmpty());
}

TEST_F(P4PasswordProtectionTest, ClearTextAndDamagedValuesAreTakenAsTheyAre)
{
    // Starts as true so that the check below proves that unprotect wrote the flag.
    bool wasProtected = true;
    EXPECT_EQ(P4PasswordProtection::unprotect(QStringLiteral("plain"), &wasProtected), QStringLiteral("plain"));
    EXPECT_FALSE(wasProtected);

    // One flipped bit of the sealed bytes fails the authentication.
    const QString sealed = P4PasswordProtection::protect(QStringLiteral("secret"));
    // A sealed value is a prefix up to the first colon followed by Base64. The bytes are decoded,
    // changed in the middle and joined to the same prefix, so the value still looks sealed and
    // fails only when it is opened.
    const int prefix = sealed.indexOf(QLatin1Char(':')) + 1;
    QByteArray bytes = QByteArray::fromBase64(sealed.mid(prefix).toLatin1());
    bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x01);
    const QString stored = sealed.left(prefix) + QString::fromLatin1(bytes.toBase64());
    wasProtected = true;
    EXPECT_EQ(P4PasswordProtection::unprotect(stored, &wasProtected), stored);
    EXPECT_FALSE(wasProtected);

    // Under another user's key the value does not decrypt.
    const QString mine = P4PasswordProtection::protect(QStringLiteral("secret"));
    // Removing the file takes away the key that sealed the value, which has the same effect as
    // reading it under a different user.
    QFile::remove(P4PasswordProtection::keyFilePath());
    EXPECT_EQ(P4PasswordProtection::unprotect(mine, &wasProtected), mine);
    EXPECT_FALSE(wasProtected);
}

TEST(P4WorkspaceFormTest, TheStoredFormMustNameTheWorkspaceAndTheUser)
{
    struct Case
    {
        QString form;
        QString workspace;
        QString user;
        bool matches;
    };
    const QString form = QStringLiteral("Client: Game-PC1-zevosarnel\nOwner: alice\nHost: PC1");
    // The names are compared exactly, including their case. An empty workspace matches only a form
    // that names no client, as in the fifth and seventh rows, and an empty form is accepted for it
    // although it names no owner either.
    const QList<Case> cases = {
        {form, QStringLiteral("Game-PC1-zevosarnel"), QStringLiteral("alice"), true},
        {form, QStringLiteral("Game-PC1-zevosarnel"), QStringLiteral("bob"), false},
        {form, QStringLiteral("game-pc1-zevosarnel"), QStringLiteral("alice"), false},
        {form, QString(), QStringLiteral("alice"), false},
        {QString(), QString(), QStringLiteral("alice"), true},
        {QString(), QStringLiteral("ws"), QStringLiteral("alice"), false},
        {QStringLiteral("Owner: alice"), QString(), QStringLiteral("alice"), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(p4WorkspaceFormMatches(c.form, c.workspace, c.user), c.matches)
            << c.form.toStdString() << " / " << c.workspace.toStdString() << " / " << c.user.toStdString();
}
