#pragma once

#include <QBoxLayout>
#include <QDir>
#include <QFrame>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// A labelled path field with a "Browse..." button. What the user types or picks is normalised
// ("\" becomes "/", optionally relative to a base folder, a default suffix for files) once, when
// the field loses the focus or a path is picked; the text is red while it names nothing that
// exists and the field has no focus.
class PathLineEdit : public QFrame
{
    Q_OBJECT
public:
    enum Mode
    {
        ExistingFile = 0,
        SaveFile = 1,
        Folder = 2,
    };

    // `direction` is a QBoxLayout direction: the label before the field (left to right, 0) or
    // above it (top to bottom, 2); an empty label is hidden.
    PathLineEdit(const QString& label, const QString& caption, int mode,
        int direction = QBoxLayout::LeftToRight, QWidget* parent = nullptr);

    QString text() const;
    int mode() const { return mMode; }
    QDir baseDirectory() const { return mBaseDirectory; }
    void setBaseDirectory(const QDir& directory);
    bool isRelative() const { return mRelative; }
    void setRelative(bool relative) { mRelative = relative; }
    QString nameFilter() const { return mNameFilter; }
    void setNameFilter(const QString& filter) { mNameFilter = filter; }
    QString defaultSuffix() const { return mDefaultSuffix; }
    void setDefaultSuffix(const QString& suffix) { mDefaultSuffix = suffix; }

    QLineEdit* lineEdit() const { return mLineEdit; }
    QPushButton* browseButton() const { return mBrowseButton; }
    QLabel* label() const { return mLabel; }

public slots:
    // Normalises the text, shows it with the cursor at its start and emits editingFinished.
    void setText(const QString& text);
    void selectPath();
    void updateStyle();
    void finishEdit();

signals:
    void editingFinished(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The text with environment variables expanded, made absolute against the base folder.
    QString absolutePath() const;

    QString mCaption;
    QDir mBaseDirectory;
    QString mNameFilter;
    QString mDefaultSuffix;
    int mMode;
    bool mRelative = false;
    QLabel* mLabel;
    QLineEdit* mLineEdit;
    QPushButton* mBrowseButton;
};
