#pragma once

#include <QObject>

// The download of a sound from the web asset service into an audio file. The web asset bridge
// is not part of this build: nothing starts downloads, so no file has one unless a caller
// attaches it. While attached, the file counts as downloading and is shown disabled.
class TallixDownloader : public QObject
{
    Q_OBJECT
public:
    explicit TallixDownloader(QObject* parent = nullptr);
    ~TallixDownloader() override;

    // Marks the file as fetched by this downloader, until the downloader goes.
    void attachTo(const QObject* file);
    // The downloader fetching the file, or null.
    static TallixDownloader* forFile(const QObject* file);

signals:
    void progressChanged(qint64 bytes, qint64 total);
    void finished();

private:
    const QObject* mFile = nullptr;
};
