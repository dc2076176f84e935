#include "BankBuilderThread.h"

#include "Model/Platform.h"

#include "vqzbank.h"

#include <QDebug>

BankBuilderThread::~BankBuilderThread()
{
    wait();
    logVQZBankResult(VQZBank_Release(), "VQZBank_Release()", __FILE__, __LINE__);
}

int BankBuilderThread::initLibrary(const Platform* platform, int jobCount)
{
    return initLibrary(platform->bankCacheDirectory().absolutePath(), jobCount);
}

int BankBuilderThread::initLibrary(const QString& cacheFolder, int jobCount)
{
    return VQZBank_Init(VQZBANK_VQZVERSION_VQZ5, VQZBANK_INIT_PROGRESS, unsigned(jobCount),
        cacheFolder.toUtf8().constData());
}

void BankBuilderThread::startBuild(const BankBuildRequest& request)
{
    mRequest = request;
    mResult = VQZBANK_RESULT_NOT_INITIALIZED;
    start(QThread::InheritPriority);
}

QString BankBuilderThread::resultText() const
{
    return vqzBankResultText(int(mResult));
}

void BankBuilderThread::run()
{
    mResult = uint32_t(VQZBank_Build(mRequest.subSounds, mRequest.count, int(mRequest.format), mRequest.buildFlags,
        mRequest.quality, mRequest.keyText.toUtf8().constData(), mRequest.outputPath.toUtf8().constData()));
    mFinishedSemaphore.release();
}

QString vqzBankResultText(int result)
{
    return QString::fromUtf8(VQZBank_ResultText(result));
}

void logVQZBankResult(int result, const char* callText, const char* file, int line)
{
    if (result == VQZBANK_RESULT_OK)
        return;
    qWarning().noquote() << QStringLiteral("ZEVO_VQZBANK_ERROR (%1)").arg(result);
    qWarning().noquote() << QStringLiteral("ZEVO_VQZBANK_ERROR %1(%2): %3")
                                .arg(QString::fromUtf8(file))
                                .arg(line)
                                .arg(QString::fromUtf8(callText));
}

void cancelVQZBankBuild()
{
    logVQZBankResult(VQZBank_BuildCancel(), "VQZBank_BuildCancel()", __FILE__, __LINE__);
}
