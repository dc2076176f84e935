#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QVector>

// Keeps a fixed set of signal-to-slot connections whose sender changes over time (the editor
// context of the current window, say): the owner registers them once, then only names the
// sender; every connection moves from the old sender to the new one, and a destroyed sender is
// forgotten.
class ObjectConnectorHelper : public QObject
{
    Q_OBJECT
public:
    explicit ObjectConnectorHelper(QObject* parent = nullptr);

    // Signatures as Qt's string-based connect takes them (SIGNAL(...) and SLOT(...)). Connects
    // nothing by itself: the next sender change does.
    void addConnection(const char* signal, QObject* receiver, const char* slot);
    QObject* sender() const { return mSender; }
    void setSender(QObject* sender);

public slots:
    // The sender is being destroyed: forgotten, with nothing to disconnect.
    void clearSender();

private:
    struct Connection
    {
        QByteArray signal;
        QPointer<QObject> receiver;
        QByteArray slot;
    };

    QVector<Connection> mConnections;
    QObject* mSender = nullptr;
};
