/*
 * Starts the program through runProgram on a test installation and checks whether the stored
 * schema version lets it reach the main window. Each test builds a Partida with the script number
 * to store, then calls roda, whose window factory records what exists at that moment and closes
 * the window from the event loop. Message boxes go to the recorder in the same object, so a
 * refused start shows up as one box and no window created.
 */
#include "app/programa.h"
#include "core/basedados.h"
#include "core/uappexception.h"
#include "core/udmgerallumadex.h"
#include "licitacon/udmlicitacon.h"
#include "pad/udmpad.h"

#include "support/instalacao_teste.h"
#include "support/message_recorder.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QString CR = QStringLiteral("\r");

// Widgets that exist but are hidden do not count, so the check is about what a user would see.
bool algumaJanelaVisivel()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible()) return true;
    return false;
}

// Starts the program on an installation and records what the main window factory saw.
struct Partida {
    InstalacaoTeste inst;
    MessageRecorder boxes;
    int janelasCriadas = 0;
    bool lacoAlcancado = false;
    QString titulo;
    bool modulosCriados = false;

    explicit Partida(const QString &versao)
    {
        inst.criaBanco(2024);
        inst.criaBanco(2023);
        // An empty versao inserts no row, which is how the tests get a database without a version.
        // The text goes unquoted into the SQL, so it has to be a plain number.
        if (!versao.isEmpty()) inst.exec(2024, "INSERT INTO VERSAO (NROSCRIPT) VALUES (" + versao + ");");
    }

    int roda(const QStringList &args = {})
    {
        return runProgram(args, [this]() -> QWidget * {
            ++janelasCriadas;
            // Checked inside the factory because dm is null again once runProgram has returned.
            // The last comparison demands that dmPAD has a general module of its own instead of
            // sharing dmGeralLumadex.
            modulosCriados = dm && dmGeralLumadex && dmLicitacon && dmPAD && dmLicitacon->dmGeral()
                             && dmPAD->dmGeral() && dmPAD->dmGeral() != dmGeralLumadex;
            QWidget *w = JanelaPrincipalSimples();
            // Copied now, since the test reads the title after the program has ended.
            titulo = w->windowTitle();
            // Closing the only window from inside the loop ends it.
            QTimer::singleShot(0, w, [this, w] {
                lacoAlcancado = true;
                w->close();
            });
            return w;
        });
    }
};

QString mensagemVersao(const QString &atual)
{
    // With an empty atual the second line reads "é ." and the box is still expected.
    return "Para utilizar essa versão do Zarediv EDE! É necessário ATUALIZAR O TABDEF no mínimo para o script 16365 !"
           + CR + "O script atual do seu banco de dados é " + atual + "." + CR + "O módulo será finalizado!";
}

} // namespace

TEST(Inicio, CurrentSchemaReachesTheMessageLoop)
{
    Partida p(QStringLiteral("16365"));
    const int codigo = p.roda({QStringLiteral("ana@pm"), QStringLiteral("ruzozi"), QStringLiteral("--usuario-nome=ANA"),
                               QStringLiteral("--nivel=1")});
    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(p.boxes.count(), 0) << p.boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(p.janelasCriadas, 1);
    EXPECT_TRUE(p.modulosCriados);
    EXPECT_TRUE(p.lacoAlcancado);
    EXPECT_EQ(p.titulo, QStringLiteral("Ruvezide zo Vivude ra Doziro ro Vod Edovoz ov Eve"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("ZUD-ER"));
    EXPECT_EQ(UsuarioLogin, QStringLiteral("ana@pm"));
    EXPECT_EQ(UsuarioNome, QStringLiteral("ANA"));
    EXPECT_EQ(NivelAcesso, QStringLiteral("1"));
    // The 2 picks the second entry of the list given to roda, "ruzozi", after the login in first
    // place.
    EXPECT_EQ(ArgumentoPosicional(2), QStringLiteral("ruzozi"));
    // The first configuration lookup installed the handler.
    EXPECT_NE(TratadorExcecoesInstalado(), nullptr);
    EXPECT_EQ(dm, nullptr);
}

TEST(Inicio, OldOrMissingSchemaVersionStopsWithoutAWindow)
{
    // 16364 is one below the required 16365; the empty version stands for a table without a row.
    struct Caso {
        QString versao, atual;
    } casos[] = {{QStringLiteral("16364"), QStringLiteral("16364")}, {QString(), QString()}};
    for (const auto &c : casos) {
        Partida p(c.versao);
        EXPECT_NE(p.roda(), 0);
        ASSERT_EQ(p.boxes.count(), 1);
        EXPECT_EQ(p.boxes.last().text, mensagemVersao(c.atual));
        EXPECT_EQ(p.boxes.last().caption, QStringLiteral("Atenção"));
        EXPECT_EQ(p.boxes.last().icon, ui::Icon::Information);
        EXPECT_EQ(p.janelasCriadas, 0);
        EXPECT_FALSE(algumaJanelaVisivel());
    }
}

TEST(Inicio, MissingDatabaseEndsAfterItsMessage)
{
    Partida p(QStringLiteral("16400"));
    // Removed after the constructor has created it. Version 16400 would pass the minimum, so the
    // lost file is what stops this start.
    QFile::remove(p.inst.caminhoBanco(2024));
    EXPECT_NE(p.roda(), 0);
    EXPECT_EQ(p.boxes.texts(), QStringList{QStringLiteral("Base de Dados do sistema não encontrada !!! O Sistema será finalizado.")});
    EXPECT_EQ(p.boxes.last().caption, QStringLiteral("Erro na Base de Dados"));
    EXPECT_EQ(p.janelasCriadas, 0);
    EXPECT_FALSE(algumaJanelaVisivel());
}
