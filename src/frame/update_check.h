// The online update check: the info file mv_info.txt on the update server (three lines: published
// version, file name of the update, its size as display text), the comparison with the installed
// version, and the download of the update with its SHA-256 digest `<name>.sha256`, published beside
// it on the same server.
//
// Requests go only to https:// addresses, with the certificate checks of the TLS stack, without the
// network cache, and end after 10 seconds at most. The file name of the info file is accepted only
// as a bare name and is percent-encoded in the request.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace frame::update {

inline constexpr int kTimeoutMs = 10000;
inline const QString kInfoFile = QStringLiteral("mv_info.txt");

// What a GET answered. `transportOk` is false when no HTTP answer came (refused address, no
// connection, TLS failure, time-out); `error` and `errorNumber` then say why.
struct Reply {
    bool transportOk = false;
    int status = 0;
    QString statusText;
    QByteArray body;
    int errorNumber = 0;
    QString error;
};

// Reports the status while a request runs (code, text).
using Progress = std::function<void(int status, const QString& statusText)>;
// Sends one GET; the program's own is networkGet, tests put in their own.
using Fetch = std::function<Reply(const QUrl& url, const Progress& progress)>;

// GET over QNetworkAccessManager: https only (anything else is refused without a request), the
// certificate checks stay on, no redirects, nothing from or into the cache, `timeoutMs` at most.
Reply networkGet(const QUrl& url, const Progress& progress, int timeoutMs = kTimeoutMs);

// "Status: " + code + " : " + text.
QString statusLine(int status, const QString& statusText);

// A name of letters, digits, '.', '_' and '-' only, neither "." nor "..", without "..".
bool isBareFileName(const QString& name);

// True when `installed` sorts before `published`: both trimmed, the shorter padded with blanks,
// compared character by character by character code (so "2.10" sorts before "2.9").
bool versionBefore(const QString& installed, const QString& published);

// The server folder as a URL ending in '/'; nullopt unless it is a valid https:// address with a host.
std::optional<QUrl> baseUrl(const QString& setting);
// The address of a file in the server folder: the bare name percent-encoded; nullopt for a name
// that is not bare.
std::optional<QUrl> fileUrl(const QUrl& base, const QString& name);

struct Info {
    QString version; // line 1
    QString file;    // line 2
    QString size;    // line 3
};
// The three lines of the info file (line ends CR LF or LF; missing lines empty).
Info parseInfo(const QByteArray& content);

// The digest of a `<name>.sha256` file: its first word as 64 hex digits; empty when it is none.
QByteArray parseDigest(const QByteArray& content);
// Whether the SHA-256 digest of `data` equals `digest` (32 bytes).
bool digestMatches(const QByteArray& data, const QByteArray& digest);

} // namespace frame::update
