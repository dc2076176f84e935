#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class SoundSystem;

// Asks for the address of a running game to connect live update to.
class ConnectToGameDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ConnectToGameDialog(const QString& address);

    QLineEdit* addressField() const { return mAddress; }
    QCheckBox* autoReconnect() const { return mAutoReconnect; }

private:
    QLineEdit* mAddress;
    QCheckBox* mAutoReconnect;
};

// Disconnects a connected (or reconnecting) game; otherwise asks for the address, remembers
// it and connects, offering the dialog again after each failure until the user cancels.
void toggleGameConnection(SoundSystem* soundSystem);
