#pragma once

#include "Scripting/Scriptable.h"

#include <QMap>
#include <QStringList>
#include <QVariant>

class QWidget;

// `sarnel.sourceControl`: scripts of the source-control environment register providers here,
// objects with a fixed set of functions that the script-defined provider calls for every
// operation, and publish status texts for them.
class SourceControlScriptable : public Scriptable
{
    Q_OBJECT
public:
    explicit SourceControlScriptable(QScriptEngine* engine, RemoteScriptSystem* remoteSystem = nullptr);

    // The registered names, in key order: the integration types the settings page offers.
    QStringList providerNames() const;
    // The provider's member of that name called with the arguments (its value when it is no
    // function), as a variant; invalid for an unknown provider. A script exception stays pending.
    // Any thread; the engine lock serialises it with the GUI thread.
    QVariant callProviderFunction(const QString& provider, const QString& function, const QVariantList& arguments);
    // The provider's settings panel, built from its `settingsUIDefinition`; null for an unknown
    // provider. The caller owns it.
    QWidget* settingsWidget(const QString& provider);

signals:
    void providerStatusChanged(const QString& name, const QString& status);

public slots:
    bool registerProvider(const QString& name, const QScriptValue& provider);
    void setProviderStatus(const QString& name, const QString& status);

private:
    struct Registration
    {
        QString file;
        QScriptValue provider;
    };
    QMap<QString, Registration> mProviders;
};
