// The path field: normalising once when the field loses the focus, relative paths, suffixes,
// the red text of a path that names nothing, and the browse dialogs.
#include "Controls/PathLineEdit.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kRed = QStringLiteral("QLineEdit { color: #d90042; }");

// A window with the field and a second widget to move the focus to.
struct PathForm
{
    QWidget window;
    PathLineEdit* field;
    QLineEdit* other;

    PathForm(int mode, const QString& label = QStringLiteral("Path:"),
        QBoxLayout::Direction direction = QBoxLayout::LeftToRight)
    {
        auto* layout = new QVBoxLayout(&window);
        field = new PathLineEdit(label, QStringLiteral("Choose"), mode, direction, &window);
        other = new QLineEdit(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // The field starts without the focus.
        other->setFocus(Qt::OtherFocusReason);
    }

    // Types into the field and leaves it with the Tab key.
    void typeAndLeave(const QString& text)
    {
        field->lineEdit()->setFocus(Qt::MouseFocusReason);
        field->lineEdit()->selectAll();
        QTest::keyClicks(field->lineEdit(), text);
        other->setFocus(Qt::TabFocusReason);
    }
};

} // namespace

TEST(PathLineEdit, TypedTextIsNormalisedOnceWhenTheFieldLosesTheFocus)
{
    PathForm form(PathLineEdit::ExistingFile);
    form.field->setDefaultSuffix(QStringLiteral(".wav"));
    QSignalSpy finished(form.field, &PathLineEdit::editingFinished);
    form.typeAndLeave(QStringLiteral("C:\\Audio\\kick"));
    EXPECT_EQ(form.field->text(), QStringLiteral("C:/Audio/kick.wav"));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toString(), QStringLiteral("C:/Audio/kick.wav"));
    EXPECT_EQ(form.field->lineEdit()->cursorPosition(), 0);

    // Return ends the editing by moving the focus on, which normalises once more, not twice.
    finished.clear();
    form.field->lineEdit()->setFocus(Qt::MouseFocusReason);
    form.field->lineEdit()->selectAll();
    QTest::keyClicks(form.field->lineEdit(), QStringLiteral("D:\\snare.wav"));
    QTest::keyClick(form.field->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(form.field->lineEdit()->hasFocus());
    EXPECT_TRUE(form.field->browseButton()->hasFocus());
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toString(), QStringLiteral("D:/snare.wav"));
}

TEST(PathLineEdit, SetTextAppliesTheRelativeFlagAndTheSuffixOnlyToFiles)
{
    QTemporaryDir project;
    ASSERT_TRUE(project.isValid());
    const struct
    {
        int mode;
        bool relative;
        const char* suffix;
        QString input;
        QString shown;
    } cases[] = {
        { PathLineEdit::ExistingFile, true, "", project.filePath(QStringLiteral("Assets/a.wav")),
            QStringLiteral("Assets/a.wav") },
        { PathLineEdit::SaveFile, true, ".zip", project.filePath(QStringLiteral("out/Package")),
            QStringLiteral("out/Package.zip") },
        // The suffix is compared with letter case.
        { PathLineEdit::SaveFile, false, ".zip", QStringLiteral("/x/Package.ZIP"),
            QStringLiteral("/x/Package.ZIP.zip") },
        { PathLineEdit::SaveFile, false, ".zip", QStringLiteral("/x/Package.zip"),
            QStringLiteral("/x/Package.zip") },
        // Folders take no suffix.
        { PathLineEdit::Folder, false, ".wav", QStringLiteral("C:\\Audio"), QStringLiteral("C:/Audio") },
        { PathLineEdit::Folder, true, "", project.path(), QStringLiteral(".") },
        // An empty text stays empty and is still reported.
        { PathLineEdit::ExistingFile, true, ".wav", QString(), QString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        PathLineEdit field(QString(), QStringLiteral("Choose"), c.mode);
        field.setBaseDirectory(QDir(project.path()));
        field.setRelative(c.relative);
        field.setDefaultSuffix(QString::fromLatin1(c.suffix));
        QSignalSpy finished(&field, &PathLineEdit::editingFinished);
        field.setText(c.input);
        EXPECT_EQ(field.text(), c.shown);
        ASSERT_EQ(finished.count(), 1);
        EXPECT_EQ(finished.at(0).at(0).toString(), c.shown);
    }
}

TEST(PathLineEdit, APathThatNamesNothingIsRedOnlyWhileTheFieldHasNoFocus)
{
    QTemporaryDir project;
    ASSERT_TRUE(project.isValid());
    ASSERT_TRUE(QDir(project.path()).mkpath(QStringLiteral("Assets")));
    QFile file(project.filePath(QStringLiteral("Assets/a.wav")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    PathForm form(PathLineEdit::ExistingFile);
    form.field->setBaseDirectory(QDir(project.path()));
    form.field->setText(QStringLiteral("Assets/missing.wav"));
    EXPECT_EQ(form.field->lineEdit()->styleSheet(), kRed);
    form.field->lineEdit()->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(form.field->lineEdit()->styleSheet(), QString());
    // Entering the field selects the whole text at the next turn of the loop.
    QTRY_VERIFY_WITH_TIMEOUT(form.field->lineEdit()->hasSelectedText(), 10000);
    ASSERT_TRUE(form.field->lineEdit()->hasSelectedText());
    EXPECT_EQ(form.field->lineEdit()->selectedText(), QStringLiteral("Assets/missing.wav"));
    form.other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(form.field->lineEdit()->styleSheet(), kRed);
    // Relative to the base folder, and an existing file is not red.
    form.typeAndLeave(QStringLiteral("Assets/a.wav"));
    EXPECT_EQ(form.field->lineEdit()->styleSheet(), QString());
    // A file where a folder is asked for names nothing.
    PathForm folders(PathLineEdit::Folder);
    folders.field->setBaseDirectory(QDir(project.path()));
    folders.field->setText(QStringLiteral("Assets/a.wav"));
    EXPECT_EQ(folders.field->lineEdit()->styleSheet(), kRed);
    folders.field->setText(QStringLiteral("Assets"));
    EXPECT_EQ(folders.field->lineEdit()->styleSheet(), QString());
    // A file to save need not exist.
    PathForm saving(PathLineEdit::SaveFile);
    saving.field->setText(QStringLiteral("/no/such/folder/out.zip"));
    EXPECT_EQ(saving.field->lineEdit()->styleSheet(), QString());
}

TEST(PathLineEdit, TheLabelIsHiddenWhenEmptyAndAboveTheFieldTopToBottom)
{
    PathForm above(PathLineEdit::Folder, QStringLiteral("Built banks output directory (optional):"),
        QBoxLayout::TopToBottom);
    QLabel* label = above.field->label();
    EXPECT_TRUE(label->isVisible());
    EXPECT_LT(label->geometry().bottom(), above.field->lineEdit()->geometry().top());
    EXPECT_EQ(above.field->browseButton()->text(), QStringLiteral("Browse..."));
    EXPECT_FALSE(above.field->browseButton()->autoDefault());
    PathForm beside(PathLineEdit::Folder, QString());
    EXPECT_FALSE(beside.field->label()->isVisible());
}

// The offscreen platform has no native dialogs: the browse dialog is answered from the event loop.
TEST(PathLineEdit, BrowsingPicksAPathThroughSetTextAndACancelledDialogChangesNothing)
{
    QTemporaryDir project;
    ASSERT_TRUE(project.isValid());
    const QString picked = project.filePath(QStringLiteral("Assets/a.wav"));
    ASSERT_TRUE(QDir(project.path()).mkpath(QStringLiteral("Assets")));
    QFile file(picked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    PathForm form(PathLineEdit::ExistingFile);
    form.field->setBaseDirectory(QDir(project.path()));
    form.field->setRelative(true);
    form.field->setText(QStringLiteral("Assets"));
    QSignalSpy finished(form.field, &PathLineEdit::editingFinished);
    QString startFolder;
    // Answers the next modal file dialog once it is open.
    std::function<void(bool)> answer = [&](bool accept) {
        QTimer::singleShot(0, [&, accept] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                answer(accept);
                return;
            }
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose"));
            startFolder = dialog->directory().absolutePath();
            if (accept) {
                dialog->selectFile(picked);
                QMetaObject::invokeMethod(dialog, "accept");
            } else {
                dialog->reject();
            }
        });
    };
    answer(false);
    QTest::mouseClick(form.field->browseButton(), Qt::LeftButton);
    EXPECT_EQ(form.field->text(), QStringLiteral("Assets"));
    EXPECT_EQ(finished.count(), 0);
    // The dialog starts at the text made absolute against the base folder.
    EXPECT_EQ(startFolder, QDir(project.filePath(QStringLiteral("Assets"))).absolutePath());

    answer(true);
    QTest::mouseClick(form.field->browseButton(), Qt::LeftButton);
    EXPECT_EQ(form.field->text(), QStringLiteral("Assets/a.wav"));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toString(), QStringLiteral("Assets/a.wav"));
}
