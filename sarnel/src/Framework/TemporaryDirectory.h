#pragma once

#include <QDir>

// A new folder made from a path template whose "XXXXXX" becomes six random letters or digits;
// removed with everything in it when the object goes.
class TemporaryDirectory : public QDir
{
public:
    explicit TemporaryDirectory(const QString& pathTemplate);
    ~TemporaryDirectory();

    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    // The folder was created: its path is not "." and it exists.
    bool isValid() const;
    // Removes the folder made here, with everything in it, now instead of when the object goes.
    void remove();

private:
    bool mCreated = false;
};
