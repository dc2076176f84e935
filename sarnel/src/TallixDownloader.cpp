#include "TallixDownloader.h"

#include "AudioBin/MasterAssetFolder.h"
#include "AudioFile.h"
#include "FileSystem.h"
#include "Framework/DurableFile.h"
#include "Framework/Log.h"
#include "Framework/UserDataPath.h"
#include "WebAssetBridge.h"

#include <QDebug>
#include <QDir>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

namespace {

QHash<const QObject*, TallixDownloader*>& downloads()
{
    static QHash<const QObject*, TallixDownloader*> table;
    return table;
}

} // namespace

TallixDownloader::TallixDownloader(QObject* parent)
    : QObject(parent)
{
}

TallixDownloader::TallixDownloader(const QUrl& url, const QByteArray& token, int channels, int samples, const QString& name,
    QNetworkAccessManager* network, QObject* parent)
    : QObject(parent)
    , mUrl(url)
    , mToken(token)
    , mChannels(channels)
    , mSamples(samples)
    , mNetwork(network)
    , mFileName(name + QStringLiteral(".wav"))
{
}

TallixDownloader::~TallixDownloader()
{
    cancel();
    if (mFile && downloads().value(mFile) == this)
        downloads().remove(mFile);
}

void TallixDownloader::attachTo(const QObject* file)
{
    if (mFile && downloads().value(mFile) == this)
        downloads().remove(mFile);
    mFile = file;
    if (!file)
        return;
    downloads().insert(file, this);
    // A file that goes first takes its entry with it.
    connect(file, &QObject::destroyed, this, [this, file] {
        if (downloads().value(file) == this)
            downloads().remove(file);
        if (mFile == file)
            mFile = nullptr;
    });
}

TallixDownloader* TallixDownloader::forFile(const QObject* file)
{
    return file ? downloads().value(file) : nullptr;
}

QString TallixDownloader::temporaryFilePath() const
{
    return userDataPath(QStringLiteral("Temp")) + QStringLiteral("/TallixDownload-%1").arg(mFileName);
}

bool TallixDownloader::isAllowedSoundUrl(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() && url.userInfo().isEmpty();
}

bool TallixDownloader::isAllowedTokenUrl(const QUrl& url, const QUrl& service)
{
    return isAllowedSoundUrl(url) && service.isValid() && url.host().compare(service.host(), Qt::CaseInsensitive) == 0 &&
        url.port(443) == service.port(443);
}

QNetworkRequest TallixDownloader::secureRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    request.setSslConfiguration(configuration);
    // A redirect could lead the request anywhere, also to plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

void TallixDownloader::showImportError(const QString& text)
{
    writeLog(LogCategoryGeneral, LogLevelError, text);
    QMessageBox::warning(nullptr, tr("Error Importing Audio Asset"), text);
}

AudioFile* TallixDownloader::importDownloadedAsset(MasterAssetFolder* assets, const QString& folderPath)
{
    if (!assets || !assets->assetFileSystem())
        return nullptr;
    const QString assetPath = folderPath + mFileName;
    if (qobject_cast<AudioFile*>(assets->findAsset(assetPath, false))) {
        showImportError(tr("The audio asset could not be imported. An audio asset with the name \"%1\" already exists in the %2.")
                            .arg(mFileName, folderPath.isEmpty() ? tr("top level assets folder") : tr("target folder")));
        return nullptr;
    }
    const QString path = assets->assetFileSystem()->sourceDirectory().absoluteFilePath(assetPath);
    QFile file(path);
    QStringList errors;
    AudioFile* audioFile = nullptr;
    if (QDir().mkpath(QFileInfo(path).absolutePath()) && !file.exists() && file.open(QIODevice::WriteOnly)) {
        file.close();
        audioFile = assets->importPlaceholderAudioFile(path, errors);
    }
    if (!audioFile) {
        showImportError(tr("The audio asset could not be imported. Sarnel encountered an error while creating the file \"%1\". "
                           "Please make sure you have write permission to the location in the asset folder.")
                            .arg(assetPath));
        return nullptr;
    }
    audioFile->setFileInfo(44.1f, double(mSamples) / 44100.0, mChannels);
    attachTo(audioFile);
    mAudioFile = audioFile;
    return audioFile;
}

bool TallixDownloader::startDownload()
{
    if (!mNetwork || !isAllowedTokenUrl(mUrl, webAssetServiceUrl())) {
        writeLog(LogCategoryGeneral, LogLevelError,
            QStringLiteral("The web asset download of \"%1\" was refused: its address is not the web asset service's over https.")
                .arg(mFileName));
        return false;
    }
    QNetworkRequest request = secureRequest(mUrl);
    request.setRawHeader("Authorization", "Zevo " + mToken);
    mReply = mNetwork->get(request);
    connect(mReply, &QNetworkReply::finished, this, &TallixDownloader::downloadSound);
    return true;
}

void TallixDownloader::downloadSound()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply)
        return;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        qDebug() << reply->errorString();
        return;
    }
    const QUrl sound = QUrl::fromUserInput(
        QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("data")).toObject().value(QStringLiteral("url")).toString());
    if (!isAllowedSoundUrl(sound)) {
        writeLog(LogCategoryGeneral, LogLevelError,
            QStringLiteral("The web asset download of \"%1\" was refused: the sound is not offered over https.").arg(mFileName));
        return;
    }
    mTemporaryFile.setFileName(temporaryFilePath());
    mTemporaryFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
    mReply = mNetwork->get(secureRequest(sound));
    connect(mReply, &QNetworkReply::downloadProgress, this, &TallixDownloader::progressChanged);
    connect(mReply, &QIODevice::readyRead, this, &TallixDownloader::writeAvailable);
    connect(mReply, &QNetworkReply::finished, this, &TallixDownloader::finish);
}

void TallixDownloader::writeAvailable()
{
    if (auto* reply = qobject_cast<QNetworkReply*>(sender()))
        mTemporaryFile.write(reply->readAll());
}

void TallixDownloader::finish()
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply)
        return;
    mTemporaryFile.write(reply->readAll());
    mTemporaryFile.close();
    if (reply->error() == QNetworkReply::NoError) {
        if (mAudioFile) {
            const QString target = mAudioFile->absoluteFilePath();
            // The file in place stays until the downloaded one replaced it whole.
            QString error;
            if (DurableFile::copyWhole(mTemporaryFile.fileName(), target, error))
                mAudioFile->reloadFileInfo();
            else
                writeLog(LogCategoryGeneral, LogLevelError,
                    QStringLiteral("The downloaded sound could not be copied to \"%1\": %2").arg(target, error));
        }
    } else if (reply->error() != QNetworkReply::OperationCanceledError) {
        qDebug() << reply->errorString();
    }
    emit finished();
    QFile::remove(mTemporaryFile.fileName());
    mReply = nullptr;
    reply->deleteLater();
    deleteLater();
}

void TallixDownloader::cancel()
{
    if (mReply && mReply->isRunning())
        mReply->abort();
}
