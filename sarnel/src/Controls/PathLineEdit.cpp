#include "PathLineEdit.h"

#include "FileDialogs.h"
#include "Framework/Environment.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

PathLineEdit::PathLineEdit(
    const QString& label, const QString& caption, int mode, int direction, QWidget* parent)
    : QFrame(parent)
    , mCaption(caption)
    , mMode(mode)
    , mLabel(new QLabel(label, this))
    , mLineEdit(new QLineEdit(this))
    , mBrowseButton(new QPushButton(tr("Browse..."), this))
{
    auto* layout = new QBoxLayout(QBoxLayout::Direction(qBound(0, direction, 3)), this);
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mLabel);
    mLabel->setVisible(!label.isEmpty());
    auto* field = new QHBoxLayout;
    field->setSpacing(6);
    field->setContentsMargins(0, 0, 0, 0);
    field->addWidget(mLineEdit);
    field->addWidget(mBrowseButton);
    layout->addLayout(field);
    mBrowseButton->setAutoDefault(false);

    connect(mBrowseButton, &QPushButton::clicked, this, &PathLineEdit::selectPath);
    connect(mLineEdit, &QLineEdit::textChanged, this, &PathLineEdit::updateStyle);
    connect(mLineEdit, &QLineEdit::editingFinished, this, &PathLineEdit::finishEdit);
    mLineEdit->installEventFilter(this);
    updateStyle();
}

QString PathLineEdit::text() const
{
    return mLineEdit->text();
}

void PathLineEdit::setBaseDirectory(const QDir& directory)
{
    mBaseDirectory = directory;
    updateStyle();
}

void PathLineEdit::setText(const QString& text)
{
    QString path = text;
    if (!path.isEmpty()) {
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (mRelative)
            path = mBaseDirectory.relativeFilePath(path);
        if ((mMode == ExistingFile || mMode == SaveFile) && !path.endsWith(mDefaultSuffix))
            path += mDefaultSuffix;
    }
    mLineEdit->setText(path);
    mLineEdit->setCursorPosition(0);
    emit editingFinished(mLineEdit->text());
}

QString PathLineEdit::absolutePath() const
{
    return mBaseDirectory.absoluteFilePath(expandEnvironmentVariables(mLineEdit->text()));
}

void PathLineEdit::selectPath()
{
    const QString start = absolutePath();
    QString chosen;
    switch (mMode) {
    case ExistingFile:
        chosen = selectOpenFileName(this, mCaption, start, mNameFilter);
        break;
    case SaveFile:
        chosen = selectSaveFileName(this, mCaption, start, mNameFilter);
        break;
    default:
        chosen = selectExistingDirectory(this, mCaption, start);
        break;
    }
    if (!chosen.isEmpty())
        setText(chosen);
}

void PathLineEdit::updateStyle()
{
    const QFileInfo path(absolutePath());
    const bool present = mMode == SaveFile || (mMode == Folder ? path.isDir() : path.isFile());
    mLineEdit->setStyleSheet(
        mLineEdit->hasFocus() || present ? QString() : QStringLiteral("QLineEdit { color: #d90042; }"));
}

void PathLineEdit::finishEdit()
{
    // Return keeps the focus in the field: moving it on ends the editing again, without focus,
    // so the text is normalised and reported once.
    if (mLineEdit->hasFocus()) {
        mBrowseButton->setFocus(Qt::OtherFocusReason);
        return;
    }
    setText(mLineEdit->text());
}

bool PathLineEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mLineEdit) {
        if (event->type() == QEvent::FocusIn) {
            updateStyle();
            QTimer::singleShot(0, mLineEdit, &QLineEdit::selectAll);
        } else if (event->type() == QEvent::FocusOut) {
            updateStyle();
        }
    }
    return QFrame::eventFilter(watched, event);
}
