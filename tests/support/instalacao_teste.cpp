/*
 * Sets up a temporary folder with VURM.INI and an empty dados folder, then makes it the process's
 * executable folder. That setting is global, so of two installations alive together the later one
 * wins, and destroying either resets it. Databases are added per year with criaBanco, which has to
 * run before exec for that year.
 */
#include "support/instalacao_teste.h"

#include "support/test_database.h"

#include "core/trataerros.h"
#include "platform/fb/database.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

InstalacaoTeste::InstalacaoTeste(int ano, const QString &iniExtra)
    : dir_(QDir::tempPath() + QStringLiteral("/lumadex-inst-XXXXXX")), ano_(ano)
{
    if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary installation folder");
    QDir().mkpath(dir_.filePath(QStringLiteral("dados")));
    escreveIni(iniPadrao(iniExtra));
    setExecutableFolder(pasta());
}

InstalacaoTeste::~InstalacaoTeste()
{
    // Runs before dir_ deletes the folder, as members are destroyed after this body.
    setExecutableFolder(QString());
}

QString InstalacaoTeste::pasta() const
{
    return dir_.path() + u'/';
}

QString InstalacaoTeste::pastaDados() const
{
    return pasta() + QStringLiteral("dados/");
}

QString InstalacaoTeste::caminhoBanco(int ano) const
{
    // Both markers take the year: 2024 gives ARQ2024/VURM2024.FDB.
    return pastaDados() + QStringLiteral("ARQ%1/VURM%1.FDB").arg(ano);
}

void InstalacaoTeste::criaBanco(int ano)
{
    QDir().mkpath(pastaDados() + QStringLiteral("ARQ%1").arg(ano));
    // The copy does not overwrite, so a second call for the same year throws.
    TestDatabase::copyTemplate(caminhoBanco(ano));
}

QString InstalacaoTeste::iniPadrao(const QString &iniExtra) const
{
    QString ini = QStringLiteral("[VURM]\nAno=%1\nDLL=\nServidor=\nSO_Servidor=LINUX\nCaminho_Base_Dados=%2\n"
                                 "TERMINAL_SERVICES=N\n[Lumadex]\nUSUARIO_BD=SYSDBA\n")
                      .arg(ano_)
                      .arg(pastaDados());
    if (!iniExtra.isEmpty()) ini += iniExtra + u'\n';
    return ini;
}

void InstalacaoTeste::escreveIni(const QString &conteudo)
{
    QFile f(pasta() + QStringLiteral("VURM.INI"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write VURM.INI");
    QString texto = conteudo;
    // Reducing CR LF to LF first keeps existing pairs from becoming CR CR LF.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
    f.write(texto.toLatin1());
}

void InstalacaoTeste::exec(int ano, const QString &script)
{
    fb::Database db;
    db.attach(caminhoBanco(ano), TestDatabase::defaultParams());
    TestDatabase::exec(db, script);
    db.detach();
}
