#pragma once

#include <QString>

// The Perforce password at rest: AES-256-GCM under a random key of the current user, kept in
// a file of the per-user settings that only that user can read. Protected values carry a
// marker prefix; anything else is clear text.
namespace P4PasswordProtection
{
// The protected form; the clear text itself when no key can be had (an empty password stays
// empty).
QString protect(const QString& clearText);
// The clear text of a stored value. protectedForm tells whether the value was protected and
// decrypted; a value without the marker, or one that does not decrypt, is returned as it is.
QString unprotect(const QString& stored, bool* protectedForm = nullptr);
bool isProtected(const QString& stored);
// The key file: "sourcecontrol.key" in the "Settings" folder of the user's data.
QString keyFilePath();
} // namespace P4PasswordProtection
