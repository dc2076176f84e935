#include "RuntimeBank.h"

#include <QDebug>

int RuntimeBank::writeBank(const QString& path, int, int)
{
    qWarning().noquote() << QStringLiteral("Writing the bank file \"%1\" is not available in this build.").arg(path);
    return WriterUnavailable;
}

int RuntimeMasterBank::writeStringsBank(const QString& path, const QList<RuntimeBank*>&)
{
    qWarning().noquote()
        << QStringLiteral("Writing the strings bank \"%1\" is not available in this build.").arg(path);
    return WriterUnavailable;
}

RuntimeBank::RuntimeBank(const QUuid& id, QObject* owner)
    : RuntimeObject(id, owner)
    , mStrips(this, staticMetaObject, "addValidStrip(RuntimeStrip*)", "removeValidStrip(RuntimeStrip*)", "RuntimeStrip")
{
}

void RuntimeBank::addValidStrip(RuntimeStrip* strip)
{
    if (!mValidStrips.contains(strip))
        mValidStrips.append(strip);
}

void RuntimeBank::removeValidStrip(RuntimeStrip* strip)
{
    mValidStrips.removeAll(strip);
}
