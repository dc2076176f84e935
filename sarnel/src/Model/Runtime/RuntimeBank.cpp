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
    , mEvents(this, staticMetaObject, "addValidEvent(RuntimeEvent*)", "removeValidEvent(RuntimeEvent*)", "RuntimeEvent")
    , mStrips(this, staticMetaObject, "addValidStrip(RuntimeStrip*)", "removeValidStrip(RuntimeStrip*)", "RuntimeStrip")
    , mScales(this, staticMetaObject, "addValidScale(RuntimeAutomationScale*)",
          "removeValidScale(RuntimeAutomationScale*)", "RuntimeAutomationScale")
{
}

namespace {

template <typename T> void hold(QList<T*>& held, T* twin)
{
    if (!held.contains(twin))
        held.append(twin);
}

} // namespace

void RuntimeBank::addValidStrip(RuntimeStrip* strip)
{
    hold(mValidStrips, strip);
}

void RuntimeBank::removeValidStrip(RuntimeStrip* strip)
{
    mValidStrips.removeAll(strip);
}

void RuntimeBank::addValidEvent(RuntimeEvent* event)
{
    hold(mValidEvents, event);
}

void RuntimeBank::removeValidEvent(RuntimeEvent* event)
{
    mValidEvents.removeAll(event);
}

void RuntimeBank::addValidScale(RuntimeAutomationScale* scale)
{
    hold(mValidScales, scale);
}

void RuntimeBank::removeValidScale(RuntimeAutomationScale* scale)
{
    mValidScales.removeAll(scale);
}
