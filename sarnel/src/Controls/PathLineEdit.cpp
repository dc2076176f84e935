/*
 * Joins a title, a line edit and a browse button into one path field. A path chosen in the dialog
 * and one typed by hand both go through setText, which normalizes the text and then emits
 * editingFinished.
 */
#include "PathLineEdit.h"

#include "FileDialogs.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

PathLineEdit::PathLineEdit(
    const QString& label, const QString& caption, int mode, QBoxLayout::Direction direction, QWidget* parent)
    : QFrame(parent)
    , mCaption(caption)
    , mMode(mode)
    , mLineEdit(new QLineEdit(this))
    , mBrowse(new QPushButton(tr("Browse..."), this))
{
    auto* layout = new QBoxLayout(direction, this);
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(label, this);
    title->setVisible(!label.isEmpty());
    layout->addWidget(title);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(mLineEdit);
    row->addWidget(mBrowse);
    layout->addLayout(row);
    // Inside a dialog an auto-default button would be pressed by Return, which here must only
    // finish the edit.
    mBrowse->setAutoDefault(false);
    connect(mBrowse, &QPushButton::clicked, this, &PathLineEdit::selectPath);
    connect(mLineEdit, &QLineEdit::editingFinished, this, &PathLineEdit::finishEdit);
}

QString PathLineEdit::text() const
{
    return mLineEdit->text();
}

void PathLineEdit::setText(const QString& text)
{
    QString path = text;
    // An empty text stays empty, without a suffix, so the field can be cleared. With the suffix
    // ".txt", "a\b" becomes "a/b.txt" in the file modes and "a/b" in Folder mode.
    if (!path.isEmpty()) {
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (mMode != Folder && !mDefaultSuffix.isEmpty() && !path.endsWith(mDefaultSuffix))
            path += mDefaultSuffix;
    }
    mLineEdit->setText(path);
    // Shows the beginning of a path that is longer than the field.
    mLineEdit->setCursorPosition(0);
    emit editingFinished(mLineEdit->text());
}

void PathLineEdit::selectPath()
{
    const QString start = QFileInfo(mLineEdit->text()).absoluteFilePath();
    QString chosen;
    if (mMode == ExistingFile)
        chosen = selectOpenFileName(this, mCaption, start, mNameFilter);
    else if (mMode == SaveFile)
        chosen = selectSaveFileName(this, mCaption, start, mNameFilter);
    else
        chosen = selectExistingDirectory(this, mCaption, start);
    // A cancelled dialog gives an empty string, which leaves the present path alone and emits
    // nothing.
    if (!chosen.isEmpty())
        setText(chosen);
}

void PathLineEdit::finishEdit()
{
    // Return keeps the focus in the field: the button takes it, which ends the edit once more.
    if (mLineEdit->hasFocus()) {
        mBrowse->setFocus();
        return;
    }
    setText(mLineEdit->text());
}
