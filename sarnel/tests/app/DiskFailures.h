#pragma once

// How a failure test's disk fails: the write of a file at its start or half-way through it (a full disk), or one
// sync, rename or close (an I/O error).
enum class Failure { WriteAtStart, WriteHalfWay, Sync, Rename, Close };

// The system call a failure fails, or null for a failed write.
inline const char* callOf(Failure failure)
{
    switch (failure) {
    case Failure::Sync:
        return "fsync";
    case Failure::Rename:
        return "rename";
    case Failure::Close:
        return "close";
    default:
        return nullptr;
    }
}
