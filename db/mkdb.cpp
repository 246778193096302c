// lumadex_mkdb <target.fdb> <schema-dir>
// Creates a database from the schema scripts (every *.sql of the folder, in name order), one
// committed transaction per statement so that later statements see the tables made before.
// The file is built under a temporary name and renamed into place only when every script ran.

#include "platform/fb/database.h"
#include "platform/fb/error.h"
#include "platform/fb/script.h"
#include "platform/fb/transaction.h"
#include "platform/text/cp1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <filesystem>

namespace {

void fail(const QString &message)
{
    std::fprintf(stderr, "lumadex_mkdb: %s\n", message.toLocal8Bit().constData());
}

QString readScript(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw fb::FbError(QStringLiteral("cannot read %1").arg(path));
    const QByteArray bytes = f.readAll();
    // Scripts are UTF-8; a file saved in Windows-1252 is read as such.
    QString text = QString::fromUtf8(bytes);
    if (text.contains(QChar::ReplacementCharacter)) text = cp1252::decode(bytes);
    return text;
}

void runScripts(fb::Database &db, const QString &schemaDir)
{
    const QDir dir(schemaDir);
    const QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    fb::Transaction tx(db);
    for (const QString &name : files) {
        const QString path = dir.filePath(name);
        for (const fb::ScriptStatement &s : fb::splitScript(readScript(path))) {
            try {
                tx.start();
                db.executeImmediate(tx, s.sql);
                tx.commit();
            } catch (const fb::FbError &e) {
                throw fb::FbError(QStringLiteral("%1:%2: %3").arg(name).arg(s.line).arg(e.message()),
                                  e.sqlCode(), e.gdsCodes());
            }
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        fail(QStringLiteral("usage: lumadex_mkdb <target.fdb> <schema-dir>"));
        return 2;
    }
    const QString target = QFileInfo(args[1]).absoluteFilePath();
    const QString schemaDir = args[2];
    if (!QFileInfo(schemaDir).isDir()) {
        fail(QStringLiteral("%1 is not a folder").arg(schemaDir));
        return 2;
    }
    const QString temp = target + QStringLiteral(".part-%1").arg(QCoreApplication::applicationPid());
    QFile::remove(temp);

    try {
        fb::Database db;
        db.create(temp, {QStringLiteral("SYSDBA"), {}, {}, QStringLiteral("WIN1252")},
                  {8192, QStringLiteral("WIN1252")});
        runScripts(db, schemaDir);
        db.detach();
    } catch (const std::exception &e) {
        QFile::remove(temp);
        fail(QString::fromUtf8(e.what()));
        return 1;
    }

    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(temp.toStdString()), std::filesystem::path(target.toStdString()), ec);
    if (ec) {
        QFile::remove(temp);
        fail(QStringLiteral("cannot rename %1 to %2: %3").arg(temp, target, QString::fromStdString(ec.message())));
        return 1;
    }
    return 0;
}
