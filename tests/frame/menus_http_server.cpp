/*
 * Serves canned HTTP answers on the loopback interface and supplies a fetch function that sends
 * requests there. The bytes of a connection pile up in a property of its socket until the blank
 * line after the headers arrives; then the path is recorded, looked up and answered, and the
 * connection closes. Server and client share one thread, so the event loop in which the fetch
 * waits is also what lets the server accept and reply.
 */
#include "menus_http_server.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>

namespace menustest {

TinyHttpServer::TinyHttpServer() {
    // Port 0 lets the system pick a free port, which origin() reads back through port().
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is drained.
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            ++connections;
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

QString TinyHttpServer::origin() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void TinyHttpServer::answer(const QString& path, int status, const QByteArray& reason,
                            const QByteArray& body) {
    answers_[path] = Answer{status, reason, body};
}

void TinyHttpServer::serve(QTcpSocket* socket) {
    const QByteArray seen = socket->property("seen").toByteArray() + socket->readAll();
    socket->setProperty("seen", seen);
    // A silent server leaves before the path is recorded, so requests stays empty while
    // connections still counts.
    if (!seen.contains("\r\n\r\n") || silent_)
        return;
    const QList<QByteArray> requestLine = seen.left(seen.indexOf("\r\n")).split(' ');
    // "GET /a HTTP/1.1" yields "/a"; a line without a second word yields an empty path, not an
    // index error.
    const QString path = QString::fromLatin1(requestLine.value(1));
    requests << path;
    const Answer answer = answers_.value(path, Answer{404, "Not Found", QByteArray()});
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + answer.reason + "\r\n";
    reply += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
    reply += answer.body;
    socket->write(reply);
    socket->disconnectFromHost();
}

// The returned function holds a reference, so the server must outlive it.
frame::update::Fetch fetchVia(TinyHttpServer& server) {
    return [&server](const QUrl& url, const frame::update::Progress& progress) {
        frame::update::Reply result;
        QNetworkAccessManager manager;
        // Only the path survives; host and query of the URL are dropped.
        QNetworkRequest request(QUrl(server.origin() + url.path(QUrl::FullyEncoded)));
        request.setTransferTimeout(5000);
        QNetworkReply* reply = manager.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // A 404 still counts as transport success, because the status attribute exists as soon as
        // an HTTP answer came, whatever error() says.
        result.transportOk = status.isValid();
        result.status = status.toInt();
        result.statusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        result.body = reply->readAll();
        result.errorNumber = reply->error();
        result.error = reply->errorString();
        delete reply;
        if (progress && result.transportOk)
            progress(result.status, result.statusText);
        return result;
    };
}

} // namespace menustest
