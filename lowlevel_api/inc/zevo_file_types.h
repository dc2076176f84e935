// Public types of user file systems: the callbacks a caller gives to System::setFileSystem or a create
// call, and the record of an asynchronous read.
#pragma once

#include "zevo_common.h"

struct AsyncReadInfo;

/// Completion of an asynchronous read: the server of the request calls it with the record and a result.
typedef void (*ZEVO_FILE_ASYNCDONE_FUNC)(AsyncReadInfo* info, ZEVO_RESULT result);

/// Record handed to asynchronous user reads (56 bytes, fixed layout).
struct AsyncReadInfo {
    void* handle;
    unsigned int offset;
    unsigned int sizebytes;
    int priority;
    int padding0;
    void* userdata;
    void* buffer;
    unsigned int bytesread;
    int padding1;
    ZEVO_FILE_ASYNCDONE_FUNC done;
};

static_assert(sizeof(AsyncReadInfo) == 56, "asynchronous read record is 56 bytes");
static_assert(offsetof(AsyncReadInfo, userdata) == 24, "layout");
static_assert(offsetof(AsyncReadInfo, bytesread) == 40, "layout");
static_assert(offsetof(AsyncReadInfo, done) == 48, "layout");

/// User file-system callbacks (per sound or engine-wide).
typedef ZEVO_RESULT (*ZEVO_FILE_OPEN_CALLBACK)(const char* name, unsigned int* filesize, void** handle,
                                               void* userdata);
typedef ZEVO_RESULT (*ZEVO_FILE_CLOSE_CALLBACK)(void* handle, void* userdata);
typedef ZEVO_RESULT (*ZEVO_FILE_READ_CALLBACK)(void* handle, void* buffer, unsigned int sizebytes,
                                               unsigned int* bytesread, void* userdata);
typedef ZEVO_RESULT (*ZEVO_FILE_SEEK_CALLBACK)(void* handle, unsigned int pos, void* userdata);
/// Starts a read of `sizebytes` bytes at `offset` into `buffer`; it returns at once, and the read ends when
/// the game sets `bytesread` and calls `done` with the result, on any thread. A result other than ZEVO_OK
/// means no read was started (and `done` is not called). The engine waits at most the network time-out
/// (setNetworkTimeout) for a read, also one it reads ahead: past it, it cancels the read, and the read fails
/// with ZEVO_ERR_FILE_BAD (a stream whose read failed stops and says so). A stream's reads ahead of what it
/// plays hold up no update: the stream starves (Sound::getOpenState says so) and plays on once they are
/// served; on a non-real-time output a pass of the stream service waits for them 15 ms at most first. So
/// does a looping stream at its loop start: its refill stops at the loop's end and goes on from the loop
/// start once the reads there are served (a loop start far into the file, whose seek reads more, is sought on
/// a non-blocking open thread meanwhile).
/// Channel::setPosition on a stream opened without ZEVO_NONBLOCKING waits for the reads at the new position
/// (each within the time-out) before it returns, as a blocking open does, and returns their failure (the
/// stream then fails too); the seek and the refill after it are made on a non-blocking open thread meanwhile,
/// so that the update and the calls of other threads go on. Its wait ends at the time-out and half a second
/// at most: past it, it returns ZEVO_ERR_NOT_READY, and the stream says ZEVO_OPENSTATE_POSITIONING until its
/// reads end. A later seek or a release gives a seek that waits up. A non-blocking stream's is made on its
/// open thread, and so is the seek the engine makes itself where a virtual channel of a stream takes up a real
/// voice in an update, which waits for nothing: the stream positions until its reads end. The same holds for a
/// sub-sound of a bank, whose bank positions and fails with it, and for a stream with a PCM set-position
/// callback, told of the seek on that thread. A stream that failed says its failure to a seek at once.
typedef ZEVO_RESULT (*ZEVO_FILE_ASYNCREAD_CALLBACK)(AsyncReadInfo* info, void* userdata);
/// Cancels a read started by the asynchronous read callback. When it returns, the game touches neither the
/// record nor its buffer again and calls no `done` for it: a read it completed before returning counts as
/// completed, one it did not counts as failed. The engine calls it when a read outlives the time-out, when
/// the file is closed and when the sound or the engine instance that reads is released; so that these do not
/// wait, it returns as soon as the read stands still (a read served from memory can be dropped at once).
typedef ZEVO_RESULT (*ZEVO_FILE_ASYNCCANCEL_CALLBACK)(AsyncReadInfo* info, void* userdata);
