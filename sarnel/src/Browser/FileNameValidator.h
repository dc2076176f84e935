#pragma once

#include <QHash>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QValidator>

// Rates a file or folder name as it is typed: refuses characters no file system takes, leading
// blanks and periods, and (optionally) blanks; a name ending in a blank or taken by a sibling is
// not finished yet. Why a name is refused goes to the focused widget as a status tip.
class FileNameValidator : public QValidator
{
    Q_OBJECT
public:
    explicit FileNameValidator(QObject* parent = nullptr);

    void setAllowWhitespace(bool allow) { mAllowWhitespace = allow; }
    bool allowWhitespace() const { return mAllowWhitespace; }
    // "/" and "\" allowed, and a leading period.
    void setAllowPathSeparators(bool allow) { mAllowPathSeparators = allow; }
    // A taken name (compared without letter case) and the row that has it.
    void addExistingName(const QString& name, const QModelIndex& index = QModelIndex());
    QModelIndex existingIndex(const QString& name) const;
    // The row being renamed.
    void setEditedIndex(const QModelIndex& index) { mEditedIndex = index; }
    QModelIndex editedIndex() const { return mEditedIndex; }
    // The text `fixup` falls back to for an empty input.
    void setFallbackText(const QString& text) { mFallbackText = text; }

    State validate(QString& input, int& pos) const override;
    // An empty input becomes the fallback text; blanks at both ends go.
    void fixup(QString& input) const override;

    // The reason of the last refusal; empty after an accepted or unfinished name.
    QString message() const { return mMessage; }

private:
    State refuse(const QString& message) const;

    QHash<QString, QPersistentModelIndex> mExisting;
    QPersistentModelIndex mEditedIndex;
    QString mFallbackText;
    mutable QString mMessage;
    bool mAllowWhitespace = true;
    bool mAllowPathSeparators = false;
};
