#pragma once

#include <QBoxLayout>
#include <QDir>
#include <QFrame>

class QLineEdit;
class QPushButton;

// A labelled path field with a "Browse..." button. Paths are shown with "/" separators; file
// paths get the default suffix; `editingFinished` follows every change the user completes.
class PathLineEdit : public QFrame
{
    Q_OBJECT
public:
    enum Mode
    {
        ExistingFile = 0,
        SaveFile = 1,
        Folder = 2
    };

    PathLineEdit(const QString& label, const QString& caption, int mode, QBoxLayout::Direction direction,
        QWidget* parent = nullptr);

    QString text() const;
    void setNameFilter(const QString& filter) { mNameFilter = filter; }
    void setDefaultSuffix(const QString& suffix) { mDefaultSuffix = suffix; }
    QLineEdit* lineEdit() const { return mLineEdit; }
    QPushButton* browseButton() const { return mBrowse; }

signals:
    void editingFinished(const QString& text);

public slots:
    void setText(const QString& text);
    void selectPath();
    void finishEdit();

private:
    QString mCaption;
    int mMode;
    QString mNameFilter;
    QString mDefaultSuffix;
    QLineEdit* mLineEdit;
    QPushButton* mBrowse;
};
