// OSC over loopback sockets: the message format both ways, the client's pacing, and the
// server that hears only its configured sender on a port it was given.
#include "SurfaceTestSupport.h"

#include "ControlSurfaces/OscMessage.h"
#include "ControlSurfaces/OscTransport.h"

#include <QSignalSpy>
#include <QUdpSocket>

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int value : values)
        out.append(char(value));
    return out;
}

// A socket on a loopback address that collects what arrives.
struct Listener
{
    explicit Listener(const QHostAddress& on = QHostAddress(QHostAddress::LocalHost))
    {
        EXPECT_TRUE(socket.bind(on, 0));
    }
    quint16 port() const { return socket.localPort(); }
    // Waits until `count` datagrams arrived in all.
    bool waitFor(int count)
    {
        return QTest::qWaitFor(
            [&] {
                while (socket.hasPendingDatagrams()) {
                    QByteArray datagram(int(socket.pendingDatagramSize()), '\0');
                    socket.readDatagram(datagram.data(), datagram.size());
                    received << datagram;
                }
                return received.size() >= count;
            },
            2000);
    }
    QUdpSocket socket;
    QList<QByteArray> received;
};

// A port nobody listens on now.
quint16 freePort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

struct Parsed
{
    bool accepted;
    QString path;
    QVariant value;
};

Parsed parse(const QByteArray& packet)
{
    Parsed parsed;
    parsed.accepted = parseOscMessage(packet.constData(), packet.size(), &parsed.path, &parsed.value);
    return parsed;
}

} // namespace

TEST(OscMessage, MessagesAreWrittenByteForByte)
{
    EXPECT_EQ(encodeOscMessage(QStringLiteral("/a"), 0.5f),
        bytes({ 0x2F, 0x61, 0x00, 0x00, 0x2C, 0x66, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00 }));
    EXPECT_EQ(encodeOscMessage(QStringLiteral("/ab"), QStringLiteral("x")),
        bytes({ 0x2F, 0x61, 0x62, 0x00, 0x2C, 0x73, 0x00, 0x00, 0x78, 0x00, 0x00, 0x00 }));
    EXPECT_EQ(encodeOscMessage(QStringLiteral("/abc"), QVariant()),
        bytes({ 0x2F, 0x61, 0x62, 0x63, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00 }));
    EXPECT_EQ(encodeOscMessage(QStringLiteral("/i"), 258),
        bytes({ 0x2F, 0x69, 0x00, 0x00, 0x2C, 0x69, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02 }));
    // Other kinds carry no argument.
    EXPECT_EQ(
        encodeOscMessage(QStringLiteral("/b"), true), encodeOscMessage(QStringLiteral("/b"), QVariant()));
}

TEST(OscMessage, PacketsAreReadWithEveryReadCheckedAgainstTheirLength)
{
    const QByteArray two = encodeOscMessage(QStringLiteral("/x"), QVariantList { 1.0f, 2.0f });
    Parsed floats = parse(two);
    ASSERT_TRUE(floats.accepted);
    EXPECT_EQ(floats.path, QStringLiteral("/x"));
    EXPECT_EQ(floats.value, QVariant(QVariantList { 1.0f, 2.0f }));

    // A tag string that fills its four bytes exactly: the arguments start after its padding.
    const QVariantList three { 1.0f, 2.0f, 3.0f };
    const QByteArray threeFloats = encodeOscMessage(QStringLiteral("/x"), three);
    EXPECT_EQ(threeFloats.size(), 4 + 8 + 12);
    Parsed allThree = parse(threeFloats);
    ASSERT_TRUE(allThree.accepted);
    EXPECT_EQ(allThree.value, QVariant(three));
    const QVariantList seven { 1, 2, 3, 4, 5, 6, 7 };
    EXPECT_EQ(parse(encodeOscMessage(QStringLiteral("/y"), seven)).value, QVariant(seven));

    Parsed empty = parse(encodeOscMessage(QStringLiteral("/x"), QVariant()));
    ASSERT_TRUE(empty.accepted);
    EXPECT_FALSE(empty.value.isValid());

    // "abcd" with its four NULs: the int is read from the four bytes after them.
    const QByteArray stringThenInt = QByteArray("/x\0\0,si\0abcd\0\0\0\0", 16) + bytes({ 0, 0, 0, 7 });
    Parsed mixed = parse(stringThenInt);
    ASSERT_TRUE(mixed.accepted);
    EXPECT_EQ(mixed.value, QVariant(QVariantList { QStringLiteral("abcd"), 7 }));

    // Without a type tag string a message has no arguments.
    Parsed untagged = parse(QByteArray("/x\0\0\0\0\0\x07", 8));
    ASSERT_TRUE(untagged.accepted);
    EXPECT_EQ(untagged.path, QStringLiteral("/x"));
    EXPECT_FALSE(untagged.value.isValid());

    // An unknown tag reads nothing and repeats the previous argument.
    Parsed repeated = parse(QByteArray("/x\0\0,fT\0", 8) + bytes({ 0x3F, 0x80, 0, 0 }));
    ASSERT_TRUE(repeated.accepted);
    EXPECT_EQ(repeated.value, QVariant(QVariantList { 1.0f, 1.0f }));

    const std::pair<const char*, QByteArray> refused[] = {
        { "bundle", QByteArray("#bundle\0", 8) },
        { "empty", QByteArray() },
        { "address without NUL", QByteArray("/abc") },
        { "tags without NUL", QByteArray("/x\0\0,fff", 8) },
        { "int past the end", QByteArray("/x\0\0,i\0\0\0\0\0", 11) },
        { "float without bytes", QByteArray("/x\0\0,f\0\0", 8) },
        { "string without NUL", QByteArray("/x\0\0,s\0\0abcd", 12) },
        { "second argument past the end", two.left(two.size() - 1) },
    };
    for (const auto& [what, packet] : refused)
        EXPECT_FALSE(parse(packet).accepted) << what;
}

TEST(OscClient, FiveDatagramsLeavePerTickOldestFirst)
{
    Listener listener;
    OscClient client(QHostAddress::LocalHost, listener.port());
    for (int i = 0; i < 20; ++i)
        client.sendData(QStringLiteral("/m"), i);
    // Nothing leaves before the first tick.
    EXPECT_EQ(client.pendingCount(), 20);
    client.flushData();
    EXPECT_EQ(client.pendingCount(), 15);
    client.flushData();
    EXPECT_EQ(client.pendingCount(), 10);
    ASSERT_TRUE(listener.waitFor(20));
    EXPECT_EQ(client.pendingCount(), 0);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(listener.received.at(i), encodeOscMessage(QStringLiteral("/m"), i)) << i;
    // A send after a flush uses what is left of its budget at once.
    client.flushData();
    client.sendData(QStringLiteral("/n"));
    EXPECT_EQ(client.pendingCount(), 0);
}

TEST(OscServer, NothingIsBoundBeforeAPortAndOnlyTheConfiguredSenderIsHeard)
{
    OscServer server;
    EXPECT_EQ(server.socket(), nullptr);
    server.setPort(-5);
    EXPECT_EQ(server.socket(), nullptr);
    const quint16 port = freePort();
    server.setPort(port);
    ASSERT_NE(server.socket(), nullptr);
    EXPECT_EQ(server.socket()->localPort(), port);
    QSignalSpy received(&server, &OscServer::receive);

    QUdpSocket tablet;
    ASSERT_TRUE(tablet.bind(QHostAddress(QHostAddress::LocalHost), 0));
    QUdpSocket stranger;
    ASSERT_TRUE(stranger.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    auto sendFrom = [&](QUdpSocket& from, const QByteArray& packet) {
        from.writeDatagram(packet, QHostAddress::LocalHost, port);
    };
    // No sender address configured: nothing is accepted.
    sendFrom(tablet, encodeOscMessage(QStringLiteral("/a"), 1.0f));
    QTRY_VERIFY_WITH_TIMEOUT(!server.socket()->hasPendingDatagrams(), 2000);
    EXPECT_EQ(received.count(), 0);

    server.setAcceptedAddress(QHostAddress::LocalHost);
    sendFrom(stranger, encodeOscMessage(QStringLiteral("/stranger"), 1.0f));
    sendFrom(tablet, QByteArray("/cut\0\0\0\0,f\0\0\x3f", 13));
    sendFrom(tablet, encodeOscMessage(QStringLiteral("/tablet"), 0.25f));
    ASSERT_TRUE(received.wait(2000) || received.count() == 1);
    QTRY_VERIFY_WITH_TIMEOUT(!server.socket()->hasPendingDatagrams(), 2000);
    ASSERT_EQ(received.count(), 1);
    EXPECT_EQ(received.first().at(0).toString(), QStringLiteral("/tablet"));
    EXPECT_EQ(received.first().at(1), QVariant(0.25f));

    // Another port: the old one is given up.
    const quint16 next = freePort();
    server.setPort(next);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QUdpSocket reuse;
    EXPECT_TRUE(reuse.bind(QHostAddress::Any, port));
    server.setPort(0);
    EXPECT_EQ(server.socket(), nullptr);
}
