// The file back-end of "http://" and "https://" addresses: one HTTP/1.1 GET with redirects, chunked
// transfer coding, ranges for seeks and the Shoutcast/Icecast conventions, whose stream tags it publishes.
#pragma once

#include "zevo_file.h"

namespace Zevo {

class Metadata;
class NetConnection;

/// True for names that the network file serves ("http", "https" and "mms", either slash, any case).
bool isNetworkName(const char* name);

/// Splits an address into host, Base64 credentials, port and path. "https" without a port gives 443, other
/// schemes 80; `isSecure` (optional) tells "https".
ZEVO_RESULT parseUrl(const char* address, char* host, int hostSize, char* credentials, int credentialsSize,
    unsigned short* port, char* path, int pathSize, bool* isMms, bool* isSecure = nullptr);

class NetFile : public File
{
public:
    NetFile();
    ~NetFile() override;

    ZEVO_RESULT getMetadata(void** tags) override;
    ZEVO_RESULT reallyOpen(const char* name, int* fileSize) override;
    ZEVO_RESULT reallyClose() override;
    ZEVO_RESULT reallyRead(void* buffer, unsigned int size, unsigned int* bytesRead) override;
    ZEVO_RESULT reallySeek(unsigned int position) override;
    ZEVO_RESULT reallyCancel(AsyncReadInfo* info) override;
    bool sourceReady(unsigned int bytes, unsigned int waitMs) override;
    unsigned int bytesAtHand(bool* ended) override;
    void opened() override;
    bool endAtHand() override;
    bool keeps(unsigned int position) const override;
    bool remote() const override { return true; }

    /// Sends the request for `target` on `host`:`port` and reads the answer's head, following redirects;
    /// `contentLength` (optional) takes "Content-Length".
    ZEVO_RESULT openConnection(const char* target, const char* host, const char* path,
        const char* credentials, unsigned short port, int* contentLength, unsigned int startPosition);
    /// Body bytes into `buffer`, undoing chunked coding; `got` counts them also when the body ends early.
    ZEVO_RESULT readData(void* buffer, int length, unsigned int* got);

    NetConnection* mSocket;
    unsigned int mBytesRead;
    int mStatusCode;
    int mMetaInterval;
    int mMetaCountdown;
    char* mMetaBuffer;
    Metadata* mTags;
    bool mChunked;
    int mChunkLeft;
    /// A failure of the framing read ahead of the body's bytes, told by the next read.
    ZEVO_RESULT mFramingError = ZEVO_OK;
    char mHost[1024];
    char mUserAgent[32];
    char mCredentials[4096];
    unsigned short mPort;
    /// Whether the current address speaks TLS, and its path.
    bool mSecure;
    char mPath[1024];
    /// The scheme, host and port the user typed: the only ones credentials ever go to.
    bool mTypedSecure;
    char mTypedHost[1024];
    unsigned short mTypedPort;
    /// A redirect was followed since the open: no request carries credentials any more.
    bool mRedirected;
    bool mNetStarted;
    /// The chunk of size 0 was read: the body is over.
    bool mChunksEnded;
    /// Set when the owner of the non-blocking open that made the file gave up on it (null: none).
    const bool* mAbandon;
    /// The body's first bytes as they came (at most kHeadBytes): reads after a seek back into them, as a codec
    /// scan and the start of a stream make, come from memory instead of a new request.
    unsigned char* mHead;
    unsigned int mHeadLength;
    /// Where in the body the connection's next byte is: a seek a short way ahead reads on to it, and the head
    /// read from memory leaves it behind the read position.
    unsigned int mWirePosition;
    /// A body of known length longer than the head from a server that takes no ranges: a seek asks for it again
    /// from 0 and reads on to its place. Allowed once the sound is open, so that the codecs' scans of the end
    /// (tags, lengths) do not fetch the body whole before it plays.
    bool mSeeksFromStart;
    /// The body's last bytes, fetched by a range on a connection of their own when a read goes there (a codec's
    /// look for tags at the end) while the main connection is far before: it keeps its place and what it read
    /// ahead.
    unsigned char* mTail;
    unsigned int mTailStart;
    unsigned int mTailLength;

protected:
    /// Opens the byte stream to a server; tests and fuzzing put their own in.
    virtual ZEVO_RESULT connect(
        const char* host, unsigned short port, bool secure, NetConnection** connection);

private:
    ZEVO_RESULT request(const char* target, int* contentLength, unsigned int startPosition, bool* retry);
    ZEVO_RESULT readHeaders(int* contentLength);
    ZEVO_RESULT readRedirect(bool* changed, bool* sandbox);
    ZEVO_RESULT readMetadataBlock();
    /// Reads the line that starts a chunk: its size, or the body's end (ZEVO_ERR_FILE_EOF) at the last one.
    ZEVO_RESULT readChunkSize();
    /// Reads the framing in front of the next body bytes (a due metadata block, a chunk's line) where all of
    /// it has arrived: true when no framing stands before them then.
    bool takeFramingAtHand();
    /// Body bytes from the connection at mWirePosition (metadata blocks taken out), kept in the head while it
    /// has room.
    ZEVO_RESULT readWire(void* buffer, unsigned int size, unsigned int* got);
    /// Brings the connection to the read position: on by reading when it is a short way ahead (or the server
    /// takes no ranges), else by a new request (from 0 when the server takes no ranges) read on to it.
    ZEVO_RESULT placeWire();
    /// Fetches the body from `position` to its end into the tail on a second connection; ZEVO_ERR_FILE_NOSEEK
    /// when the server does not answer with that range (the caller reads on instead), the request's error when it
    /// fails (the main connection is left as it was either way).
    ZEVO_RESULT fetchTail(unsigned int position);
    void addTag(int kind, const char* name, const char* value);
    void dropConnection();
};

} // namespace Zevo
