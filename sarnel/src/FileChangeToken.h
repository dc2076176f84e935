#pragma once

class ManagedObjectFileMapper;

// One edit command's count on an object file: applying the edit counts the file up,
// reverting it counts down, so that undoing to the saved state leaves the file clean.
// An edit that is dropped while undone past the saved state (its redo branch was
// discarded) leaves the file modified until it is written.
class FileChangeToken
{
public:
    FileChangeToken() = default;
    // Empty unless the file's root object is loaded.
    explicit FileChangeToken(ManagedObjectFileMapper* fileMapper);
    FileChangeToken(const FileChangeToken& other) = default;
    FileChangeToken& operator=(const FileChangeToken& other) = default;
    ~FileChangeToken();

    bool isEmpty() const { return mFileMapper == nullptr; }
    // The command's redo and undo.
    void countUp();
    void countDown();

private:
    // 1 at the saved point, 2 applied after it, 0 undone past it.
    int currentState() const;

    ManagedObjectFileMapper* mFileMapper = nullptr;
    int mState = 1;
    int mGeneration = 0;
};
