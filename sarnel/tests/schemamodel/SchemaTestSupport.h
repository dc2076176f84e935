#pragma once

#include "Model.h"
#include "ModelReader.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

// The wildcard that stands for an object id in file-name patterns: a brace, 8, 4, 4, 4 and
// 12 question marks separated by hyphens, and a brace.
inline QString idWildcard()
{
    QStringList groups;
    for (int length : { 8, 4, 4, 4, 12 })
        groups.append(QString(length, QLatin1Char('?')));
    return QLatin1Char('{') + groups.join(QLatin1Char('-')) + QLatin1Char('}');
}

// Reads and finalises a model file (a fixture resource path).
inline std::unique_ptr<Model> loadFixtureModel(const QString& path)
{
    std::unique_ptr<Model> model(ModelReader::readFile(path));
    if (model)
        model->finalize();
    return model;
}

// Reads and finalises a model given as XML text.
inline std::unique_ptr<Model> loadModelText(const QByteArray& xml)
{
    QBuffer buffer;
    buffer.setData(xml);
    buffer.open(QIODevice::ReadOnly);
    std::unique_ptr<Model> model(ModelReader::read(&buffer));
    if (model)
        model->finalize();
    return model;
}

// Collects the Qt messages written while it lives.
class MessageCapture
{
public:
    MessageCapture()
    {
        sCurrent = this;
        mPrevious = qInstallMessageHandler(&MessageCapture::handle);
    }
    ~MessageCapture()
    {
        qInstallMessageHandler(mPrevious);
        sCurrent = nullptr;
    }

    QStringList warnings;
    QStringList debugs;
    QStringList criticals;

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (!sCurrent)
            return;
        if (type == QtWarningMsg)
            sCurrent->warnings.append(text);
        else if (type == QtDebugMsg)
            sCurrent->debugs.append(text);
        else if (type == QtCriticalMsg)
            sCurrent->criticals.append(text);
    }

    static inline MessageCapture* sCurrent = nullptr;
    QtMessageHandler mPrevious;
};
