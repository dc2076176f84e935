#pragma once

class QObject;
class QWebSocketServer;

// The secure WebSocket bridge of the web asset page.
//
// Stand-in until the bridge exists: start() creates no server and returns null, which the
// start-up logs as a server that could not be opened.
class WebAssetBridge
{
public:
    static QWebSocketServer* start(QObject* parent);
};
