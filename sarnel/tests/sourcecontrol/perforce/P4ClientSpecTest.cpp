/*
 * Takes a Perforce client spec through the forms it travels in: toForm writes it as text, fromForm
 * reads that text, and a P4ClientSpecClientUser fills it from tagged output and hands it back as a
 * form through InputData. The tests compare complete form strings and then vary single words to
 * pin what unrecognized input leaves behind. The handler test depends on its order: the record
 * arrives first, the form is requested from the filled spec, and the error message comes last
 * because it wipes that spec.
 */
#include "ScriptedP4Server.h"

#include "SourceControl/Perforce/P4ClientSpec.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(P4ClientSpecTest, TheFormWritesEveryFieldWithItsWords)
{
    // Empty text fields still get their line, with the blank after the colon. An empty view gets
    // no "View:" line at all, and the text ends without a newline.
    const P4ClientSpec defaults;
    EXPECT_EQ(defaults.toForm(), QStringLiteral("Client: \nOwner: \nHost: \nDescription: \nRoot: \n"
                                                "Options: noallwrite noclobber nocompress unlocked nomodtime normdir\n"
                                                "SubmitOptions: submitunchanged\nLineEnd: local"));

    P4ClientSpec spec;
    spec.name = QStringLiteral("Game-PC1-zevosarnel");
    spec.owner = QStringLiteral("alice");
    spec.description = QStringLiteral("two\nlines");
    spec.root = QStringLiteral("/work/My Game");
    // Options are bit flags, and the form writes one word for each of the six, set or not. With
    // these two bits "noclobber" turns into "clobber" and "unlocked" into "locked", while the
    // other four keep their negative word.
    spec.options = P4ClientOptionClobber | P4ClientOptionLocked;
    spec.submitOptions = P4SubmitUnchangedReopen;
    spec.lineEnd = P4LineEndShare;
    spec.view = QStringList{QStringLiteral("//depot/Game/... //Game-PC1-zevosarnel/...")};
    EXPECT_EQ(spec.toForm(), QStringLiteral("Client: Game-PC1-zevosarnel\nOwner: alice\nHost: \nDescription: two\nlines\n"
                                            "Root: /work/My Game\n"
                                            "Options: noallwrite clobber nocompress locked nomodtime normdir\n"
                                            "SubmitOptions: submitunchanged+reopen\nLineEnd: share\n"
                                            "View:\n\t//depot/Game/... //Game-PC1-zevosarnel/..."));

    // Neither number has a word to write, so toForm drops the entire line instead of leaving a
    // keyword without a value.
    spec.submitOptions = 9;
    spec.lineEnd = 0;
    EXPECT_FALSE(spec.toForm().contains(QStringLiteral("SubmitOptions")));
    EXPECT_FALSE(spec.toForm().contains(QStringLiteral("LineEnd")));
}

TEST(P4ClientSpecTest, TheStoredFormReadsBack)
{
    // Single-word and free-text fields are read differently: the name stops at the first blank, so
    // "Game-PC1 extra" gives "Game-PC1", while the root keeps the blank in "My Game". The AltRoots
    // line must not disturb the fields around it.
    const QString form = QStringLiteral("Client: Game-PC1 extra\nOwner: alice\nHost: PC1\nDescription: Made here\n"
                                        "Root: /work/My Game\nAltRoots: /elsewhere\n"
                                        "Options: allwrite noclobber compress unknown rmdir\n"
                                        "SubmitOptions: revertunchanged+reopen\nLineEnd: win\n"
                                        "View:\n\t//depot/a/... //Game-PC1/a/...\n\t//depot/b/... //Game-PC1/b/...");
    const P4ClientSpec spec = P4ClientSpec::fromForm(form);
    EXPECT_EQ(spec.name, QStringLiteral("Game-PC1"));
    EXPECT_EQ(spec.owner, QStringLiteral("alice"));
    EXPECT_EQ(spec.host, QStringLiteral("PC1"));
    EXPECT_EQ(spec.description, QStringLiteral("Made here"));
    EXPECT_EQ(spec.root, QStringLiteral("/work/My Game"));
    // Only the positive words set a bit. "noclobber" and the unrecognized "unknown" add nothing,
    // which leaves the three flags expected here.
    EXPECT_EQ(spec.options, P4ClientOptionAllWrite | P4ClientOptionCompress | P4ClientOptionRmDir);
    EXPECT_EQ(spec.submitOptions, int(P4RevertUnchangedReopen));
    EXPECT_EQ(spec.lineEnd, int(P4LineEndWin));
    ASSERT_EQ(spec.view.size(), 2);
    // View lines keep the tab that indented them in the form, unlike the view entries set by hand
    // in the test above.
    EXPECT_EQ(spec.view.at(0), QStringLiteral("\t//depot/a/... //Game-PC1/a/..."));
    // Written again, the kept tabs are indented once more.
    EXPECT_TRUE(spec.toForm().endsWith(QStringLiteral("View:\n\t\t//depot/a/... //Game-PC1/a/...\n\t\t//depot/b/... //Game-PC1/b/...")));

    struct Case
    {
        QString form;
        QString name;
        int submitOptions;
        int lineEnd;
    };
    // A keyword counts only in its exact case and with a blank after the colon, so the first two
    // forms give no name. Unrecognized words leave the defaults in place. The last row makes sure
    // that "submitunchanged+reopen" is not taken for its own beginning, "submitunchanged".
    const QList<Case> cases = {
        {QStringLiteral("Client:NoBlank"), QString(), P4SubmitUnchanged, P4LineEndLocal},
        {QStringLiteral("client: lower"), QString(), P4SubmitUnchanged, P4LineEndLocal},
        {QStringLiteral("SubmitOptions: sometimes\nLineEnd: crlf"), QString(), P4SubmitUnchanged, P4LineEndLocal},
        {QStringLiteral("SubmitOptions: submitunchanged+reopen"), QString(), P4SubmitUnchangedReopen, P4LineEndLocal},
    };
    for (const Case& c : cases)
    {
        const P4ClientSpec read = P4ClientSpec::fromForm(c.form);
        EXPECT_EQ(read.name, c.name) << c.form.toStdString();
        EXPECT_EQ(read.submitOptions, c.submitOptions) << c.form.toStdString();
        EXPECT_EQ(read.lineEnd, c.lineEnd) << c.form.toStdString();
    }
}

TEST(P4ClientSpecTest, TaggedOutputFillsTheHandlersSpecAndAnErrorResetsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder on disk is "MyGame" while the record below says "MYGAME". The handler is expected
    // to report the spelling on disk.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("MyGame")));
    const QString root = dir.filePath(QStringLiteral("MyGame"));

    // The handler starts from this spec and overwrites what the record names. The record has no
    // Owner field, so "kept" has to survive.
    P4ClientSpec given;
    given.owner = QStringLiteral("kept");
    P4ClientSpecClientUser handler(given);
    // The record carries several edge cases: a doubled blank between options, a line end without a
    // known word, and a gap in the view numbering. Reading stops at the missing View1, so View2
    // does not reach the spec.
    ScriptedP4Server::sendRecord(&handler, {{"Client", "ws"},
                                            {"Host", "PC1"},
                                            {"Description", "Made\nhere"},
                                            {"Root", dir.filePath(QStringLiteral("MYGAME")).toUtf8()},
                                            {"Options", "noallwrite clobber  modtime"},
                                            {"SubmitOptions", "leaveunchanged"},
                                            {"LineEnd", "bogus"},
                                            {"View0", "//depot/a/... //ws/a/..."},
                                            {"View2", "//depot/c/... //ws/c/..."}});
    const P4ClientSpec spec = handler.clientSpec();
    EXPECT_EQ(spec.name, QStringLiteral("ws"));
    EXPECT_EQ(spec.owner, QStringLiteral("kept"));
    EXPECT_EQ(spec.description, QStringLiteral("Made\nhere"));
    EXPECT_EQ(spec.root, root);
    EXPECT_EQ(spec.options, P4ClientOptionClobber | P4ClientOptionModTime);
    EXPECT_EQ(spec.submitOptions, int(P4LeaveUnchanged));
    EXPECT_EQ(spec.lineEnd, int(P4LineEndLocal));
    EXPECT_EQ(spec.view, QStringList{QStringLiteral("//depot/a/... //ws/a/...")});

    QByteArray form;
    Error error;
    // The handler also supplies the input of a command, which is the current spec as a form in
    // Latin-1.
    handler.InputData(&form, &error);
    EXPECT_EQ(form, spec.toForm().toLatin1());

    // A failure resets the handler to a default spec, which also discards the owner given at
    // construction. The message itself stays available in the error text, with a newline added.
    ScriptedP4Server::sendMessage(&handler, Error::E_FAILED, "Client 'ws' can only be used from host 'PC2'.");
    EXPECT_EQ(handler.clientSpec().toForm(), P4ClientSpec().toForm());
    EXPECT_EQ(handler.errorText(), QStringLiteral("Client 'ws' can only be used from host 'PC2'.\n"));
}
