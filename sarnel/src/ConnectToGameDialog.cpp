#include "ConnectToGameDialog.h"

#include "EditorSettings.h"
#include "SoundSystem.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

ConnectToGameDialog::ConnectToGameDialog(const QString& address)
{
    setWindowTitle(tr("Connect to Game"));
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new QLabel(tr("IP Address:"), this));
    mAddress = new QLineEdit(address, this);
    layout->addWidget(mAddress);
    auto* row = new QHBoxLayout;
    mAutoReconnect = new QCheckBox(tr("Auto-reconnect"), this);
    mAutoReconnect->setChecked(true);
    auto* connectButton = new QPushButton(tr("Connect"), this);
    auto* cancelButton = new QPushButton(tr("Cancel"), this);
    connect(connectButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(mAutoReconnect);
    row->addSpacing(30);
    row->addWidget(connectButton);
    row->addWidget(cancelButton);
    layout->addLayout(row);
}

void toggleGameConnection(SoundSystem* soundSystem)
{
    if (!soundSystem)
        return;
    if (soundSystem->isConnected() || soundSystem->autoReconnect()) {
        soundSystem->disconnectFromGame();
        return;
    }
    EditorSettings* settings = EditorSettings::instance();
    for (;;) {
        QString address = settings ? settings->recentIpAddress() : QString();
        if (address.isEmpty())
            address = QStringLiteral("localhost");
        ConnectToGameDialog dialog(address);
        if (dialog.exec() != QDialog::Accepted)
            return;
        const QString typed = dialog.addressField()->text();
        if (settings)
            settings->setRecentIpAddress(typed);
        if (soundSystem->connectToGame(typed, dialog.autoReconnect()->isChecked()))
            return;
        QMessageBox box(QMessageBox::Warning, QObject::tr("Error Connecting to Game"),
            QObject::tr("Sarnel was unable to connect to \"%1\": %2.").arg(typed, soundSystem->connectFailure())
                + QObject::tr("\r\n\r\nPlease check that the IP address is correct, the game is running and live update is enabled."),
            QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::NoButton);
        box.exec();
    }
}
