// Stored form of user passwords: a salted PBKDF2-HMAC-SHA256 hash in a self-describing text
//
//   pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>
//
// with a 16-byte salt from the system's random source and a 32-byte key. A stored value that is not
// in this form is a plain password (brought along by an older users table or the legacy import); it
// is compared as it stands and replaced by its hash at the next login or password change.
#pragma once

#include <QString>

namespace frame::password {

// The iteration count of new hashes.
inline constexpr int kDefaultIterations = 200000;

// The count new hashes use (kDefaultIterations unless a test lowered it).
int iterations();
// Sets the count of new hashes; answers the one before. Only tests lower it, to keep runs short.
int setIterations(int count);

// The stored form of `password` (hashed as given; callers pass the trimmed text).
QString hash(const QString& password);
QString hash(const QString& password, int iterations);

// True when `stored` is in the hashed form (prefix, a usable count, a 16-byte salt, a 32-byte key).
bool isHashed(const QString& stored);
// The iteration count of a hashed value; 0 for a plain one.
int iterationsOf(const QString& stored);

// Whether the typed password matches the stored one. The typed text is trimmed; a plain stored
// password loses only its trailing blanks; case counts. An empty typed or stored password never
// matches. Hashes are compared in constant time.
bool matches(const QString& typed, const QString& stored);

// Sets the iteration count for its lifetime (tests), then puts the previous one back.
class ScopedIterations {
public:
    explicit ScopedIterations(int count) : previous_(setIterations(count)) {}
    ~ScopedIterations() { setIterations(previous_); }
    ScopedIterations(const ScopedIterations&) = delete;
    ScopedIterations& operator=(const ScopedIterations&) = delete;

private:
    int previous_;
};

} // namespace frame::password
