// HTTP answers as a server would send them, over a connection of memory: the network file opens the address
// (every connection, redirects included, gets the same bytes), reads the body to its end through the chunked
// and Shoutcast paths and hands over its tags.
#include "zevo_autocleanup.h"
#include "zevo_file_net.h"
#include "zevo_metadata.h"
#include "zevo_net_connection.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace {

class MemoryConnection : public Zevo::NetConnection
{
public:
    MemoryConnection(const uint8_t* data, size_t size)
        : mData(data)
        , mSize(size)
    {
    }
    ~MemoryConnection() override { stopReading(); }

protected:
    ZEVO_RESULT receive(void* buffer, unsigned int size, unsigned int* got) override
    {
        size_t n = mSize - mPos < size ? mSize - mPos : size;
        memcpy(buffer, mData + mPos, n);
        mPos += n;
        *got = (unsigned int)n;
        return n ? ZEVO_OK : ZEVO_ERR_FILE_EOF;
    }
    ZEVO_RESULT send(const void*, unsigned int size, unsigned int* sent) override
    {
        *sent = size;
        return ZEVO_OK;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

class FuzzNetFile : public Zevo::NetFile
{
public:
    FuzzNetFile(const uint8_t* data, size_t size)
        : mData(data)
        , mSize(size)
    {
    }

protected:
    ZEVO_RESULT connect(const char*, unsigned short, bool, Zevo::NetConnection** connection) override
    {
        *connection = ::Zevo::poolNew<MemoryConnection>(ZEVO_SRC, __LINE__, mData, mSize);
        return *connection ? ZEVO_OK : ZEVO_ERR_MEMORY;
    }

private:
    const uint8_t* mData;
    size_t mSize;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzNetFile file(data, size);
    file.init(nullptr, 0, 0);
    if (file.open("http://user:pass@fuzz.example:8000/dir/stream.mp3", 0, 0, nullptr) != ZEVO_OK)
        return 0;
    char buffer[5000];
    for (int i = 0; i < 100000; i++) {
        unsigned int got = 0;
        if (file.read(buffer, 1, (unsigned int)(sizeof(buffer) - (size_t)(i % 7) * 600), &got) != ZEVO_OK
            || !got)
            break;
        void* tags = nullptr;
        if (file.getMetadata(&tags) == ZEVO_OK && tags)
            ((Zevo::Metadata*)tags)->release();
    }
    if (file.hasFlag(Zevo::ZEVO_FILE_FLAG_SEEKABLE))
        file.seek(size > 3 ? (int)(data[2] | data[3] << 8) : 0, 0);
    file.close();
    return 0;
}
