#pragma once

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>
#include <stdexcept>

#include "tests/support/qt_wait.h"

namespace quib::testing {

// Our HTTPS test server (tests/support/https_test_server.py) as a child process on
// 127.0.0.1, with a certificate authority it makes for this run. Routes can be added while
// it runs; it is stopped when this object goes.
class TestHttpsServer {
public:
    explicit TestHttpsServer(const QString& script) {
        if (!m_dir.isValid()) throw std::runtime_error("no temporary directory");
        writeRoutes();
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("python3"), {script, m_dir.path(), routesPath()});
        // Making the certificates takes a moment on a busy machine.
        if (!processEventsUntil([this] { return readPort(); }, 30000)) {
            throw std::runtime_error("the test HTTPS server did not start");
        }
    }

    ~TestHttpsServer() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    TestHttpsServer(const TestHttpsServer&) = delete;
    TestHttpsServer& operator=(const TestHttpsServer&) = delete;

    // Answers GET `path` as the route says (see the script for its members).
    void setRoute(const QString& path, const QJsonObject& route) {
        m_routes.insert(path, route);
        writeRoutes();
    }

    QUrl url(const QString& path) const { return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(path)); }
    int port() const { return m_port; }

    // The throw-away authority that signed the server's certificate, in PEM.
    QByteArray authority() const {
        QFile file(m_dir.filePath(QStringLiteral("ca.pem")));
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the test authority");
        return file.readAll();
    }

    // Waits until the server has read a request for `path`.
    bool waitForRequest(const QString& path, int timeoutMs = 10000) {
        return processEventsUntil([&] { return readLines(), m_requests.contains(path); }, timeoutMs);
    }

private:
    QString routesPath() const { return m_dir.filePath(QStringLiteral("routes.json")); }

    void writeRoutes() {
        QFile file(routesPath() + QStringLiteral(".new"));
        if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the routes");
        file.write(QJsonDocument(m_routes).toJson());
        file.close();
        // Replaced in one step, so that the server never reads half a file.
        if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(routesPath()).constData()) !=
            0) {
            throw std::runtime_error("cannot replace the routes");
        }
    }

    bool readPort() {
        readLines();
        return m_port > 0;
    }

    void readLines() {
        m_process.waitForReadyRead(0);
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("PORT ")) m_port = line.mid(5).toInt();
            if (line.startsWith("GET ")) m_requests.append(QString::fromUtf8(line.mid(4)));
        }
        if (m_process.state() == QProcess::NotRunning) throw std::runtime_error("the test HTTPS server stopped");
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    QJsonObject m_routes;
    QStringList m_requests;
    int m_port = 0;
};

}  // namespace quib::testing
