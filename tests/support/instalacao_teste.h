#pragma once
// A throw-away installation of the program: a folder that stands for the executable's folder,
// holding VURM.INI (local mode, "/" separators) and the yearly databases under
// dados/ARQ<year>/VURM<year>.FDB, copied from the template. While it lives, the program reads
// its configuration from there. The template grants nothing to the suite's shared account, so
// the installation names the databases' owner as its account ([Lumadex] USUARIO_BD).

#include <QString>
#include <QTemporaryDir>

class InstalacaoTeste {
public:
    // ano: the exercise year written as Ano; iniExtra: lines added to VURM.INI as they are
    // (after the [Lumadex] section).
    explicit InstalacaoTeste(int ano = 2024, const QString &iniExtra = {});
    ~InstalacaoTeste();
    InstalacaoTeste(const InstalacaoTeste &) = delete;
    InstalacaoTeste &operator=(const InstalacaoTeste &) = delete;

    int ano() const { return ano_; }
    // Both with a trailing "/".
    QString pasta() const;
    QString pastaDados() const;
    QString caminhoBanco(int ano) const;

    // Copies the template database for that year into place.
    void criaBanco(int ano);
    // Replaces VURM.INI with the given text (lines joined with CR LF).
    void escreveIni(const QString &conteudo);
    // The VURM.INI that the constructor writes, for tests that change one line of it.
    QString iniPadrao(const QString &iniExtra = {}) const;
    // Runs a script of ";"-terminated statements on a database of the installation.
    void exec(int ano, const QString &script);

private:
    QTemporaryDir dir_;
    int ano_;
};
