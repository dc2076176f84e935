// 8 MB served by a loopback HTTP server: read through the network file (request, head, body in its 4 KB
// reads) against a plain socket that sends the same request and reads the same answer. Both read the whole
// answer once per iteration; bytes per second compare the two.
#include "net/http_test_server.h"
#include "zevo_file_net.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace Zevo;

namespace {

// Measures what the network file adds on top of a bare socket. Both benchmarks fetch the same
// generated body from one server object, made on first use and kept for later runs. Opening and
// closing the connection is timed on both sides, and a byte total checked per iteration keeps a
// cut-off transfer from passing as a fast one.
const size_t kBytes = 8 << 20;

const std::string& body()
{
    static const std::string b = [] {
        std::string s(kBytes, 0);
        unsigned v = 1;
        for (char& c : s) {
            // Unsigned arithmetic wraps modulo 2^32. Bits 16 to 23 are taken because the low bits
            // of such a generator repeat quickly; the first byte is 0xC6.
            v = v * 1103515245u + 12345u;
            c = (char)(v >> 16);
        }
        return s;
    }();
    return b;
}

nettest::HttpTestServer& server()
{
    // The handler ignores the request, so any path gets the same answer.
    static nettest::HttpTestServer s([](const nettest::HttpRequest&, nettest::HttpExchange& x) {
        x.send(nettest::httpResponse("200 OK", "Content-Length: " + std::to_string(kBytes) + "\r\n", body()));
    });
    return s;
}

void BM_NetFileLoopback(benchmark::State& state)
{
    nettest::HttpTestServer& s = server();
    std::vector<char> buffer(65536);
    for (auto _ : state) {
        NetFile file;
        file.init(nullptr, 0, 0);
        if (file.open((s.origin() + "/big").c_str(), 0, 0, nullptr) != ZEVO_OK) {
            state.SkipWithError("open failed");
            return;
        }
        size_t total = 0;
        for (;;) {
            unsigned int got = 0;
            ZEVO_RESULT r = file.read(buffer.data(), 1, (unsigned int)buffer.size(), &got);
            total += got;
            // Bytes are added before this test, so data that arrives together with a non-OK result
            // still counts.
            if (r != ZEVO_OK || !got)
                break;
        }
        file.close();
        if (total != kBytes)
            state.SkipWithError("short read");
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kBytes);
}
BENCHMARK(BM_NetFileLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainSocketLoopback(benchmark::State& state)
{
    nettest::HttpTestServer& s = server();
    std::vector<char> buffer(65536);
    // "Connection: close" asks the server to close after its answer, which recv then reports as 0
    // and the loop takes as the end.
    const std::string request = "GET /big HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
    for (auto _ : state) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons(s.port());
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, (sockaddr*)&a, sizeof(a)) != 0 || send(fd, request.data(), request.size(), 0) < 0) {
            close(fd);
            state.SkipWithError("connect failed");
            return;
        }
        size_t total = 0;
        for (;;) {
            ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                break;
            total += (size_t)n;
        }
        close(fd);
        // This total includes the response head, so a full answer exceeds kBytes; hence "less
        // than" here, where the network file is compared for equality.
        if (total < kBytes)
            state.SkipWithError("short read");
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kBytes);
}
BENCHMARK(BM_PlainSocketLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
