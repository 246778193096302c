// lumadex_demo <database.fdb> [--size N] [--year YYYY]
// Fills a database made by lumadex_mkdb with the demo municipality. Everything is written in
// one transaction: on any error nothing is kept and the program ends with a non-zero status.

#include "demo_generator.h"

#include "platform/fb/database.h"
#include "platform/fb/error.h"
#include "platform/fb/transaction.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <exception>
#include <optional>

namespace {

void say(std::FILE *to, const QString &text)
{
    std::fprintf(to, "lumadex_demo: %s\n", text.toLocal8Bit().constData());
}

const char Usage[] = "uso: lumadex_demo <base.fdb> [--size N] [--year AAAA]";

std::optional<int> positive(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok && v > 0 ? std::optional<int>(v) : std::nullopt;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();

    QString path;
    demo::Options options;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        if ((a == QLatin1String("--size") || a == QLatin1String("--year")) && i + 1 < args.size()) {
            const std::optional<int> v = positive(args[++i]);
            const bool isYear = a == QLatin1String("--year");
            if (!v || (isYear && (*v < 1900 || *v > 9999))) {
                say(stderr, QStringLiteral("valor inválido para %1: %2").arg(a, args[i]));
                return 2;
            }
            (isYear ? options.year : options.size) = *v;
        } else if (path.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            path = a;
        } else {
            say(stderr, QString::fromLatin1(Usage));
            return 2;
        }
    }
    if (path.isEmpty()) {
        say(stderr, QString::fromLatin1(Usage));
        return 2;
    }
    // A path with a host ("server:/data/X.FDB") goes to a server; only a local file is checked.
    const bool local = !path.contains(QLatin1Char(':'));
    if (local && !QFileInfo::exists(path)) {
        say(stderr, QStringLiteral("base de dados não encontrada: %1 (crie-a antes com lumadex_mkdb)").arg(path));
        return 1;
    }

    try {
        fb::Database db;
        db.attach(local ? QFileInfo(path).absoluteFilePath() : path, {QStringLiteral("SYSDBA"), {}, {}, QStringLiteral("WIN1252")});
        fb::Transaction tx(db);
        tx.start();
        demo::fill(tx, options);
        tx.commit();
    } catch (const fb::FbError &e) {
        say(stderr, e.message());
        return 1;
    } catch (const std::exception &e) {
        say(stderr, QString::fromStdString(e.what()));
        return 1;
    }
    say(stdout, QStringLiteral("município de demonstração gravado em %1 (exercício %2, tamanho %3)")
                    .arg(path)
                    .arg(options.year)
                    .arg(options.size));
    return 0;
}
