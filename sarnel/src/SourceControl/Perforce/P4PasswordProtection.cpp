/*
 * Turns a password into an encrypted text for storage and back, with AES-256-GCM from OpenSSL and
 * a random key kept in a file. protect and unprotect both get the key from userKey, which creates
 * it on first use. The stored form is the marker followed by the base64 of nonce, cipher text and
 * tag, in this order, and unprotect cuts it apart by the same sizes. Both return their input
 * unchanged when a step fails.
 */
#include "SourceControl/Perforce/P4PasswordProtection.h"

#include "Framework/Log.h"
#include "Framework/UserDataPath.h"

#include <QByteArray>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>

namespace
{
const QLatin1String Marker("zsp1:");
constexpr int KeySize = 32;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;

std::mutex& keyMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The user's key, made on first use; empty when it can be neither read nor made.
QByteArray userKey()
{
    // Without the lock, a second thread could find the file half written, take it for damaged and
    // remove it.
    std::lock_guard<std::mutex> lock(keyMutex());
    const QString path = P4PasswordProtection::keyFilePath();
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly))
    {
        const QByteArray key = existing.readAll();
        // Any other length counts as damage. With the new key, texts protected under the old one
        // fail the tag check and come back from unprotect as stored.
        if (key.size() == KeySize)
            return key;
        writeLog(LogCategorySourceControl, LogLevelWarning,
                 QStringLiteral("The source-control key file %1 is damaged; a new key is made.").arg(path));
        existing.close();
        QFile::remove(path);
    }
    QByteArray key(KeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), KeySize) != 1)
        return {};
    // Created with owner-only rights from the start, so that no other user can ever read it.
    const QByteArray nativePath = QFile::encodeName(path);
    // O_EXCL makes this fail when the file exists after all, for example when it could not be read
    // above, so a key already there is not overwritten.
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return {};
    QFile file;
    const bool written = file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)
                         && file.write(key) == KeySize && file.flush();
    file.close();
    if (!written)
    {
        // A partly written key would count as damaged at the next call.
        QFile::remove(path);
        return {};
    }
    return key;
}
} // namespace

QString P4PasswordProtection::keyFilePath()
{
    return userDataPath(QStringLiteral("Settings")) + QStringLiteral("/sourcecontrol.key");
}

bool P4PasswordProtection::isProtected(const QString& stored)
{
    return stored.startsWith(Marker);
}

QString P4PasswordProtection::protect(const QString& clearText)
{
    if (clearText.isEmpty())
        return clearText;
    const QByteArray key = userKey();
    if (key.isEmpty())
    {
        writeLog(LogCategorySourceControl, LogLevelWarning,
                 QStringLiteral("No source-control key could be made; the password is kept unprotected."));
        return clearText;
    }
    const QByteArray plain = clearText.toUtf8();
    // GCM needs a new nonce for each encryption under the same key, so protecting one password
    // twice gives two different texts.
    QByteArray nonce(NonceSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), NonceSize) != 1)
        return clearText;
    QByteArray cipher(plain.size(), '\0');
    QByteArray tag(TagSize, '\0');
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int length = 0;
    int finalLength = 0;
    // The chain stops at the first failing step. The nonce length has to be set before key and
    // nonce, and the tag exists only after the final step.
    const bool ok =
        context && EVP_EncryptInit_ex(context, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1
        && EVP_EncryptInit_ex(context, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                              reinterpret_cast<const unsigned char*>(nonce.constData()))
               == 1
        && EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(cipher.data()), &length,
                             reinterpret_cast<const unsigned char*>(plain.constData()), plain.size())
               == 1
        && EVP_EncryptFinal_ex(context, reinterpret_cast<unsigned char*>(cipher.data()) + length, &finalLength) == 1
        && EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, TagSize, tag.data()) == 1;
    EVP_CIPHER_CTX_free(context);
    if (!ok)
        return clearText;
    // Six bytes of password give 12 + 6 + 16 = 34 bytes, which are 48 characters of base64 and 53
    // with the marker.
    return Marker + QString::fromLatin1((nonce + cipher + tag).toBase64());
}

QString P4PasswordProtection::unprotect(const QString& stored, bool* protectedForm)
{
    if (protectedForm)
        *protectedForm = false;
    if (!isProtected(stored))
        return stored;
    const QByteArray data = QByteArray::fromBase64(stored.mid(Marker.size()).toLatin1());
    // 28 bytes are the least that hold nonce and tag; below that the middle part would get a
    // negative length.
    if (data.size() < NonceSize + TagSize)
        return stored;
    const QByteArray key = userKey();
    if (key.isEmpty())
        return stored;
    const QByteArray nonce = data.left(NonceSize);
    const QByteArray tag = data.right(TagSize);
    const QByteArray cipher = data.mid(NonceSize, data.size() - NonceSize - TagSize);
    QByteArray plain(cipher.size(), '\0');
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int length = 0;
    int finalLength = 0;
    QByteArray tagCopy = tag;
    // The tag must be set before the final step, which checks it: a wrong key or a changed byte
    // fails here, and the plain bytes already written are discarded.
    const bool ok =
        context && EVP_DecryptInit_ex(context, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1
        && EVP_DecryptInit_ex(context, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                              reinterpret_cast<const unsigned char*>(nonce.constData()))
               == 1
        && EVP_DecryptUpdate(context, reinterpret_cast<unsigned char*>(plain.data()), &length,
                             reinterpret_cast<const unsigned char*>(cipher.constData()), cipher.size())
               == 1
        && EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, TagSize, tagCopy.data()) == 1
        && EVP_DecryptFinal_ex(context, reinterpret_cast<unsigned char*>(plain.data()) + length, &finalLength) == 1;
    EVP_CIPHER_CTX_free(context);
    if (!ok)
        return stored;
    if (protectedForm)
        *protectedForm = true;
    return QString::fromUtf8(plain.left(length + finalLength));
}
