#pragma once

class ManagedObjectFileMapper;

// A count on one object file's modification counter, taken by an edit command so that
// undoing the edit returns the file to its saved state. Empty tokens ignore all calls.
class FileChangeToken
{
public:
    FileChangeToken() = default;
    // Empty unless the file's root object is Inserted or Removed.
    explicit FileChangeToken(ManagedObjectFileMapper* fileMapper);

    bool isEmpty() const { return mFileMapper == nullptr; }
    void countUp();
    void countDown();

private:
    ManagedObjectFileMapper* mFileMapper = nullptr;
};
