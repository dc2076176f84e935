#include "WebAssetBridge.h"

QWebSocketServer* WebAssetBridge::start(QObject* parent)
{
    return nullptr;
}
