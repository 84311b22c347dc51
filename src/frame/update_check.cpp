/*
 * Turns a configured server address into https URLs, fetches files from them while the caller
 * waits, and interprets the answers. An address passes baseUrl and then fileUrl before networkGet
 * requests it. The info text goes through parseInfo, whose version suits versionBefore and whose
 * file name suits fileUrl; a digest file goes through parseDigest to digestMatches. The functions
 * share no state, so the caller sets the order and must test the optional or empty results between
 * the steps.
 */
#include "frame/update_check.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTimer>

namespace frame::update {

QString statusLine(int status, const QString& statusText) {
    return QStringLiteral("Status: ") + QString::number(status) + QStringLiteral(" : ") + statusText;
}

bool isBareFileName(const QString& name) {
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9._-]+$"));
    return allowed.match(name).hasMatch() && name != QLatin1String(".") &&
           !name.contains(QLatin1String(".."));
}

// Padding makes a shorter version sort first: "2.1" against "2.1.3" is compared as "2.1" plus two
// blanks, and a blank sorts before '.', so the result is true. Equal versions give false.
bool versionBefore(const QString& installed, const QString& published) {
    QString a = installed.trimmed();
    QString b = published.trimmed();
    const qsizetype width = std::max(a.size(), b.size());
    a = a.leftJustified(width, ' ');
    b = b.leftJustified(width, ' ');
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

std::optional<QUrl> baseUrl(const QString& setting) {
    QString text = setting.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // fileUrl appends the name directly to this path, so the slash must be there.
    if (!text.endsWith('/'))
        text += '/';
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() || url.hasQuery() ||
        url.hasFragment())
        return std::nullopt;
    return url;
}

std::optional<QUrl> fileUrl(const QUrl& base, const QString& name) {
    if (!isBareFileName(name))
        return std::nullopt;
    QUrl url = base;
    // Both parts are already percent-encoded; TolerantMode reads them as such, where DecodedMode
    // would encode each '%' again.
    url.setPath(base.path(QUrl::FullyEncoded) + QString::fromLatin1(QUrl::toPercentEncoding(name)),
                QUrl::TolerantMode);
    return url;
}

Info parseInfo(const QByteArray& content) {
    QStringList lines = QString::fromUtf8(content).split('\n');
    for (QString& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    Info info;
    info.version = lines.value(0);
    // Trimmed here because isBareFileName refuses blanks; the version stays as sent, since
    // versionBefore trims it.
    info.file = lines.value(1).trimmed();
    info.size = lines.value(2);
    return info;
}

QByteArray parseDigest(const QByteArray& content) {
    // Accepts the sha256sum layout, digest then file name, by cutting at the first blank or tab;
    // upper-case digits are lowered before the test.
    const QByteArray word = content.trimmed().split(' ').value(0).split('\t').value(0).trimmed().toLower();
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    if (!hex.match(QString::fromLatin1(word)).hasMatch())
        return QByteArray();
    return QByteArray::fromHex(word);
}

bool digestMatches(const QByteArray& data, const QByteArray& digest) {
    return digest.size() == 32 && QCryptographicHash::hash(data, QCryptographicHash::Sha256) == digest;
}

// Blocks in a local event loop, so other events of the thread still run meanwhile. A redirect is
// not followed; its 3xx status comes back as an ordinary answer.
Reply networkGet(const QUrl& url, const Progress& progress, int timeoutMs) {
    Reply result;
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        result.errorNumber = QNetworkReply::ProtocolUnknownError;
        result.error = QStringLiteral("Nur https-Adressen sind erlaubt: ") + url.toDisplayString();
        return result;
    }
    QNetworkAccessManager manager;
    manager.setCache(nullptr);
    manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(timeoutMs);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);

    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, &progress] {
        if (progress)
            progress(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                     reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    });
    // The transfer timeout restarts while bytes arrive, so a slow trickle could outlast it. This
    // timer bounds the whole request: 11000 ms for a timeoutMs of 10000.
    guard.start(timeoutMs + 1000);
    // For a reply already finished, no signal would be left to quit the loop.
    if (!reply->isFinished())
        loop.exec();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Errors of the network, TLS or protocol layer (an aborted transfer among them) leave no
    // usable answer, even when a status line had come; HTTP error statuses are answers.
    const int error = reply->error();
    // A 404 arrives as error 203 and counts as an answer; an abort is error 5 and does not.
    const bool layerError = (error > 0 && error < 200) || (error > 300 && error < 400);
    result.transportOk = status.isValid() && !layerError;
    result.status = status.toInt();
    result.statusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    if (reply->isReadable())
        result.body = reply->readAll();
    if (!result.transportOk) {
        // Keeps errorNumber non-zero for a failure that Qt reports without an error code.
        result.errorNumber =
            reply->error() == QNetworkReply::NoError ? QNetworkReply::UnknownNetworkError : reply->error();
        result.error = reply->errorString();
    }
    delete reply;
    if (progress && result.transportOk)
        progress(result.status, result.statusText);
    return result;
}

} // namespace frame::update
