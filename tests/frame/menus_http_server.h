// A tiny HTTP/1.1 server on 127.0.0.1 for the update check: fixed answers by path, every request
// path recorded. It runs on the test's thread; the synchronous requests of the code under test
// spin the event loop that serves them.
#pragma once

#include "frame/update_check.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QTcpServer>

namespace menustest {

class TinyHttpServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
    };

    TinyHttpServer();
    quint16 port() const { return server_.serverPort(); }
    // http://127.0.0.1:<port>
    QString origin() const;
    void answer(const QString& path, int status, const QByteArray& reason, const QByteArray& body);
    // Accepts connections but never answers.
    void setSilent(bool silent) { silent_ = silent; }
    void close() { server_.close(); }

    QStringList requests; // request paths as sent
    int connections = 0;

private:
    void serve(QTcpSocket* socket);
    QTcpServer server_;
    QMap<QString, Answer> answers_;
    bool silent_ = false;
};

// A fetch for the start screen that sends the request's path to the local server over plain HTTP:
// the check's logic runs against a real server without TLS.
frame::update::Fetch fetchVia(TinyHttpServer& server);

} // namespace menustest
