/*
 * Creates the stored text of a password and checks typed passwords against it. hash() draws a
 * fresh salt, derives the key and joins both with the count; parse() takes such a text apart
 * again, and isHashed(), iterationsOf() and matches() rest on its verdict. Because matches()
 * derives with the salt and count found in the stored text, a changed default leaves existing
 * hashes usable. The default count is the only state shared between calls.
 */
#include "frame/password_hash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include <atomic>

namespace frame::password {

namespace {

const QString kPrefix = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
// Stored counts beyond this are refused, so a doctored row cannot make a login run for hours.
constexpr int kMaxIterations = 10000000;

std::atomic<int> g_iterations{kDefaultIterations};

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

bool parse(const QString& stored, Parsed& out) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kPrefix)
        return false;
    bool ok = false;
    const int count = parts[1].toInt(&ok);
    if (!ok || count < 1 || count > kMaxIterations)
        return false;
    // Without the abort option Qt would skip characters outside the alphabet, and a damaged text
    // could still decode.
    const auto salt =
        QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key =
        QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !key || (*salt).size() != kSaltBytes || (*key).size() != kKeyBytes)
        return false;
    // out is written only after the checks have passed, so a refused text leaves the caller's
    // defaults, such as iterations 0.
    out.iterations = count;
    out.salt = *salt;
    out.key = *key;
    return true;
}

QByteArray derive(const QString& password, const QByteArray& salt, int count) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, count,
                                              kKeyBytes);
}

// Compares without stopping at the first difference, so the time does not tell how much matched.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QString rtrim(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return s.left(n);
}

} // namespace

int iterations() {
    return g_iterations.load();
}

int setIterations(int count) {
    // exchange() swaps and reads the old value in one atomic step; 0 or a negative count becomes
    // 1, the lowest parse() accepts.
    return g_iterations.exchange(count < 1 ? 1 : count);
}

QString hash(const QString& password) {
    return hash(password, iterations());
}

QString hash(const QString& password, int count) {
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // The generator fills 32-bit words, so 16 bytes are 4 words; kSaltBytes has to stay a multiple
    // of 4, or trailing bytes would remain uninitialized.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    const QByteArray key = derive(password, salt, count);
    // Base64 contains no '$', so parse() gets exactly four parts back.
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kPrefix)
        .arg(count)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool isHashed(const QString& stored) {
    Parsed p;
    return parse(stored.trimmed(), p);
}

int iterationsOf(const QString& stored) {
    Parsed p;
    return parse(stored.trimmed(), p) ? p.iterations : 0;
}

bool matches(const QString& typed, const QString& stored) {
    const QString given = typed.trimmed();
    if (given.isEmpty())
        return false;
    Parsed p;
    if (parse(stored.trimmed(), p))
        return sameBytes(derive(given, p.salt, p.iterations), p.key);
    const QString plain = rtrim(stored);
    return !plain.isEmpty() && given == plain;
}

} // namespace frame::password
