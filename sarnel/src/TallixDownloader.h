#pragma once

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QUrl>

class AudioFile;
class MasterAssetFolder;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The download of a sound from the web asset service into an audio file, in two requests: the
// token request to the service, whose JSON reply names the sound file, then the sound file
// itself. Both go only over https (TLS 1.2 or later), the token request only to the service's
// own host, and the sound without the token. While attached to a file, the file counts as
// downloading and is shown disabled.
class TallixDownloader : public QObject
{
    Q_OBJECT
public:
    explicit TallixDownloader(QObject* parent = nullptr);
    TallixDownloader(const QUrl& url, const QByteArray& token, int channels, int samples, const QString& name,
        QNetworkAccessManager* network, QObject* parent);
    ~TallixDownloader() override;

    // Marks the file as fetched by this downloader, until the downloader goes.
    void attachTo(const QObject* file);
    // The downloader fetching the file, or null.
    static TallixDownloader* forFile(const QObject* file);

    QString fileName() const { return mFileName; }
    QString temporaryFilePath() const;
    // The placeholder audio file in the folder (an asset path, empty for the top level); null
    // after showing why it could not be made.
    AudioFile* importDownloadedAsset(MasterAssetFolder* assets, const QString& folderPath);
    // Sends the token request; false (logged) when the address may not be asked.
    bool startDownload();
    void cancel();

    // Whether a request may go to the address: https only, and for the token request only to
    // the service's host and port.
    static bool isAllowedTokenUrl(const QUrl& url, const QUrl& service);
    static bool isAllowedSoundUrl(const QUrl& url);

signals:
    void progressChanged(qint64 bytes, qint64 total);
    void finished();

private slots:
    void downloadSound();
    void writeAvailable();
    void finish();

private:
    static QNetworkRequest secureRequest(const QUrl& url);
    void showImportError(const QString& text);

    const QObject* mFile = nullptr;
    QUrl mUrl;
    QByteArray mToken;
    int mChannels = 0;
    int mSamples = 0;
    QPointer<QNetworkAccessManager> mNetwork;
    QPointer<QNetworkReply> mReply;
    QString mFileName;
    QFile mTemporaryFile;
    QPointer<AudioFile> mAudioFile;
};
