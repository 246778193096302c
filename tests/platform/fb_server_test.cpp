// The layer against a real Firebird server: a private server process on 127.0.0.1 with its own
// port, configuration, lock folder and security database, reached as "127.0.0.1/port:path".

#include "platform/fb/database.h"
#include "platform/fb/error.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <firebird/Interface.h>
#include <gtest/gtest.h>

namespace {

const QString kFirebirdRoot = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
const QString kServer = QStringLiteral("/usr/sbin/firebird");
const QString kSecurityDb = QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb");

// Used both to set SYSDBA's password and to log in, so the two agree whatever the environment
// says.
QString testPassword()
{
    return qEnvironmentVariable("LUMADEX_TEST_FB_PASSWORD", QStringLiteral("lumadex-test"));
}

// Port 0 lets the system choose a free port. The probe closes when the function returns, which
// releases the port for the server; a result of 0 means that listening failed.
quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

// A server of our own; stopped by its process id when the test ends, however it ends.
class PrivateServer {
public:
    // Runs before the members are destroyed, so the server has been stopped before its folder is
    // deleted.
    ~PrivateServer() { stop(); }

    // Returns an empty text when the server accepts connections, else why it does not.
    QString start()
    {
        // The checks go from cheap to costly, and each failure returns its own text. No process is
        // started until the folder, both programs and a port are there.
        if (!dir_.isValid()) return QStringLiteral("no temporary folder");
        if (!QFile::exists(kServer)) return kServer + QStringLiteral(" is not installed");
        const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
        if (isql.isEmpty()) return QStringLiteral("isql-fb is not installed");
        port_ = freePort();
        if (port_ == 0) return QStringLiteral("no free port on 127.0.0.1");

        // The server's root holds our configuration, with the installation's messages and
        // character sets (the character-set module is copied: through a link the server
        // loads it but then finds no character set in it).
        const QString root = dir_.path();
        QFile::link(kFirebirdRoot + QStringLiteral("/firebird.msg"), root + QStringLiteral("/firebird.msg"));
        QDir(root).mkpath(QStringLiteral("intl"));
        for (const char *name : {"libfbintl.so", "fbintl.conf"}) {
            const QString from = kFirebirdRoot + QStringLiteral("/intl/") + QLatin1String(name);
            // QFile::copy does not overwrite, which is no obstacle in a new temporary folder; a
            // failure therefore concerns the source or the disk.
            if (!QFile::copy(from, root + QStringLiteral("/intl/") + QLatin1String(name)))
                return QStringLiteral("cannot copy ") + from;
        }
        const QString security = root + QStringLiteral("/security3.fdb");
        if (!QFile::copy(kSecurityDb, security)) return QStringLiteral("cannot copy ") + kSecurityDb;
        // The user is created in this copy, so the account running the test must be able to write
        // to it. Group and others get no access.
        QFile::setPermissions(security, QFile::ReadOwner | QFile::WriteOwner);
        QDir(root).mkpath(QStringLiteral("lock"));
        QFile conf(root + QStringLiteral("/firebird.conf"));
        if (!conf.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write firebird.conf");
        // The port and the absolute path of the copied security database are filled in here. Srp
        // is both the login method and the user manager, matching the plugin named in the CREATE
        // USER statement below.
        conf.write(QStringLiteral("RemoteServicePort = %1\n"
                                  "RemoteBindAddress = 127.0.0.1\n"
                                  "SecurityDatabase = %2\n"
                                  "AuthServer = Srp\n"
                                  "UserManager = Srp\n"
                                  "WireCrypt = Enabled\n"
                                  "ServerMode = Super\n")
                       .arg(port_)
                       .arg(security)
                       .toUtf8());
        // Closing flushes the text to disk; isql-fb and the server are separate processes and read
        // the file when they start.
        conf.close();
        env_ = QProcessEnvironment::systemEnvironment();
        // Both child processes get this environment. FIREBIRD makes them read the configuration
        // written above, and FIREBIRD_LOCK keeps their lock files apart from those of an installed
        // server.
        env_.insert(QStringLiteral("FIREBIRD"), root);
        env_.insert(QStringLiteral("FIREBIRD_LOCK"), root + QStringLiteral("/lock"));

        // SYSDBA's password is set in the copy by an embedded engine that runs with the
        // server's configuration (so the user goes into this security database, not the system's).
        QProcess init;
        init.setProcessEnvironment(env_);
        // The path has no host part, so isql-fb opens the file with the embedded engine and needs
        // no password. This has to happen before the server starts and takes the file for itself.
        init.start(isql, {QStringLiteral("-user"), QStringLiteral("SYSDBA"), QStringLiteral("-q"), security});
        if (!init.waitForStarted(10000)) return QStringLiteral("isql-fb did not start");
        QString pw = testPassword();
        // Inside an SQL literal a quote is written twice: a password a'b is sent as 'a''b'.
        pw.replace(QLatin1Char('\''), QStringLiteral("''"));
        init.write(QStringLiteral("CREATE OR ALTER USER SYSDBA PASSWORD '%1' USING PLUGIN Srp;\nCOMMIT;\n").arg(pw).toUtf8());
        // End of input is what makes isql-fb finish. With the channel left open it would wait for
        // more commands until the 30 s run out.
        init.closeWriteChannel();
        if (!init.waitForFinished(30000)) {
            init.kill();
            init.waitForFinished();
            return QStringLiteral("isql-fb did not finish");
        }
        const QByteArray initErrors = init.readAllStandardError();
        // Text on stderr counts as failure even with exit code 0, so an error that isql-fb only
        // prints is caught as well.
        if (init.exitCode() != 0 || !initErrors.trimmed().isEmpty())
            return QStringLiteral("setting SYSDBA's password failed: ") + QString::fromLocal8Bit(initErrors);

        server_.setProcessEnvironment(env_);
        // Merging puts stderr into the same stream, so readAll below returns whatever the server
        // said before it ended.
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.start(kServer, {});
        if (!server_.waitForStarted(10000)) return QStringLiteral("the server did not start: ") + server_.errorString();
        // A started process is not yet a listening one, so the port is tried until it accepts. One
        // round takes at most about 350 ms: up to 250 ms for the connection and a pause of 100 ms.
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            // A server that has ended will never listen, so its output is returned at once instead
            // of using up the deadline.
            if (server_.state() != QProcess::Running)
                return QStringLiteral("the server ended at once: ") + QString::fromLocal8Bit(server_.readAll());
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port_);
            if (probe.waitForConnected(250)) return {};
            QThread::msleep(100);
        }
        return QStringLiteral("the server did not listen on port %1 within 20 s").arg(port_);
    }

    // Asks the server to end and gives it 10 s before killing it. A second call returns at once,
    // so the test can stop the server itself and leave the destructor nothing to do.
    void stop()
    {
        if (server_.state() == QProcess::NotRunning) return;
        server_.terminate();
        if (!server_.waitForFinished(10000)) {
            server_.kill();
            server_.waitForFinished(5000);
        }
    }

    bool running() const { return server_.state() == QProcess::Running; }
    QString address(const QString &file) const { return QStringLiteral("127.0.0.1/%1:%2/%3").arg(port_).arg(dir_.path(), file); }

private:
    // Declared first and so destroyed last, after server_; the folder outlives the process that
    // works in it.
    QTemporaryDir dir_;
    quint16 port_ = 0;
    QProcessEnvironment env_;
    QProcess server_;
};

TEST(FbServer, WorksThroughAPrivateServerOnLoopback)
{
    PrivateServer server;
    const QString problem = server.start();
    // A machine without the server fails this test, with the reason in the message; it is not
    // skipped.
    ASSERT_TRUE(problem.isEmpty()) << "cannot run the Firebird server here: " << problem.toStdString();

    fb::ConnectParams login;
    login.user = QStringLiteral("SYSDBA");
    login.password = testPassword();
    const QString address = server.address(QStringLiteral("SERVER.FDB"));
    {
        // The inner scope ends the creating connection, so the values checked later come through a
        // new one.
        fb::Database db;
        db.create(address, login);
        fb::Transaction tx(db);
        db.executeImmediate(tx, "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20), V NUMERIC(18,4))");
        // The new table can be used by statements only after this commit, so it comes before the
        // INSERT is prepared.
        tx.commit();
        fb::Statement ins(tx);
        ins.prepare("INSERT INTO T VALUES (?, ?, ?)");
        ins.setInt32(0, 1);
        ins.setText(1, QString::fromUtf8("Município €"));
        // The first argument is the value without its decimal point, the second the number of
        // decimals. This one is above 2^53, so a detour through double would change its last
        // digits.
        ins.setMoney(2, Money(123456789012345678, 4));
        ins.execute();
        tx.commit();
    }

    fb::Database db;
    db.attach(address, login);
    fb::Transaction tx(db);
    fb::Statement sel(tx);
    // Joins the row with the server's own record of this connection. A TCPv4 entry proves that the
    // test went over the network and not through the embedded engine.
    sel.prepare("SELECT T.NOME, T.V, A.MON$REMOTE_PROTOCOL, A.MON$REMOTE_ADDRESS FROM T "
                "CROSS JOIN MON$ATTACHMENTS A WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION");
    sel.execute();
    ASSERT_TRUE(sel.fetch());
    EXPECT_EQ(sel.asString(0), QString::fromUtf8("Município €"));
    EXPECT_EQ(sel.asMoney(1).toString(), "12345678901234.5678");
    EXPECT_EQ(sel.asString(2).trimmed(), "TCPv4");
    EXPECT_TRUE(sel.asString(3).startsWith("127.0.0.1/")) << sel.asString(3).toStdString(); // address/port
    tx.commit();
    db.detach();

    // Only the password differs from the login that worked, so a refusal can have no other cause.
    fb::ConnectParams wrong = login;
    wrong.password += QStringLiteral("x");
    fb::Database refused;
    try {
        refused.attach(address, wrong);
        FAIL() << "a wrong password was accepted";
    } catch (const fb::FbError &e) {
        EXPECT_TRUE(e.hasGds(isc_login)) << e.what();
        // Error texts may end up in logs or on screen, so they must not carry the password.
        EXPECT_FALSE(e.message().contains(wrong.password));
    }

    // Stopped here, not left to the destructor, so that the next line can check the result.
    server.stop();
    EXPECT_FALSE(server.running());
}

} // namespace
