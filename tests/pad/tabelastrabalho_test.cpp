// Working tables kept per entity or group, and the header check of last year's files.

#include "pad/tabelastrabalho.h"
#include "pad/udmpad.h"

#include "core/basedados.h"
#include "platform/data/clientdataset.h"
#include "platform/data/provider.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include "support/instalacao_teste.h"
#include "support/message_recorder.h"

#include <gtest/gtest.h>

namespace {

// A header of a previous-year file: CNPJ, first day of the exercise, period end twice, name.
QString cabecalho(const QString &cnpj, const QString &ano)
{
    // The CNPJ takes 14 characters, the first day 8, the two period ends 16 and the padded name
    // 80, so 118 in all. Only the first date follows ano; the period ends stay at 31122023.
    return cnpj + QStringLiteral("0101") + ano + QStringLiteral("31122023") + QStringLiteral("31122023")
        + QStringLiteral("PREFEITURA").leftJustified(80);
}

TEST(ValidaArquivoAnt, AcceptsOnlyTheSelectedEntityOfLastYear)
{
    const QString nome = QStringLiteral("C:\\ANT\\BAL_REC.TXT");
    const QChar CR(u'\r');

    // The selected CNPJ is passed with 11 digits and the file holds 14, so this passes only if the
    // missing leading zeros are allowed for. The year passed is that of the run, 2024, and the
    // file must carry 2023.
    ImportResult ok = ValidaArquivoAnt(cabecalho(QStringLiteral("00022333000155"), QStringLiteral("2023")), nome,
                                       QStringLiteral("22333000155"), 2024);
    EXPECT_TRUE(ok.sucesso);
    EXPECT_EQ(ok.mensagem, QString());

    // The text is compared whole, with bare carriage returns as line breaks. The selected CNPJ is
    // expected in its 14-digit form although the call passes 11 digits.
    const QString cnpjErrado = QStringLiteral("Verifique o arquivo : ") + nome + CR + CR
        + QStringLiteral("pois o mesmo não pertence ao CNPJ selecionado") + CR + CR
        + QStringLiteral("CNPJ do arquivo : 11222333000181") + CR
        + QStringLiteral("CNPJ da empresa selecionada : 00022333000155");
    const QString anoErrado = QStringLiteral("Verifique o arquivo : ") + nome + CR + CR
        + QStringLiteral("pois o mesmo não pertence ao ano correspondente") + CR + CR
        + QStringLiteral("Ano do arquivo : 2024") + CR + QStringLiteral("Ano correto : 2023");

    // The cases are wrong CNPJ, wrong year, and both. When both fail, neither check hides the
    // other: the CNPJ message comes first and a single CR joins it to the year message.
    struct Caso {
        const char *cnpjArquivo, *anoArquivo;
        QString mensagem;
    } casos[] = {
        {"11222333000181", "2023", cnpjErrado},
        {"00022333000155", "2024", anoErrado},
        {"11222333000181", "2024", cnpjErrado + CR + anoErrado},
    };
    for (const Caso &c : casos) {
        const ImportResult r = ValidaArquivoAnt(cabecalho(QString::fromLatin1(c.cnpjArquivo), QString::fromLatin1(c.anoArquivo)),
                                                nome, QStringLiteral("22333000155"), 2024);
        EXPECT_FALSE(r.sucesso) << c.cnpjArquivo << " " << c.anoArquivo;
        EXPECT_EQ(r.mensagem, c.mensagem) << c.cnpjArquivo << " " << c.anoArquivo;
    }

    // A line too short to hold a header is refused, not read past its end.
    EXPECT_FALSE(ValidaArquivoAnt(QStringLiteral("0002"), nome, QStringLiteral("22333000155"), 2024).sucesso);
}

TEST(ValidaArquivoAnt, ModuleVersionUsesTheRunAndKeepsTheMessage)
{
    // Only CNPJ and ANO are set, with no database behind the module. ANO is text, and 2024 must
    // lead to 2023 as the correct year, so a file of 2022 is refused.
    TdmPAD modulo;
    modulo.CNPJ = QStringLiteral("11222333000181");
    modulo.ANO = QStringLiteral("2024");
    const ImportResult r = ValidaArquivoAnt(modulo, cabecalho(QStringLiteral("11222333000181"), QStringLiteral("2022")),
                                            QStringLiteral("RECEITA.TXT"));
    EXPECT_FALSE(r.sucesso);
    EXPECT_TRUE(r.mensagem.contains(QStringLiteral("Ano correto : 2023")));
    EXPECT_EQ(modulo.Mensagem, r.mensagem);
    // The result has to survive the trip through a QVariant with both its message and its failure
    // flag.
    EXPECT_EQ(ImportResult::fromVariant(r.toVariant()).mensagem, r.mensagem);
    EXPECT_FALSE(ImportResult::fromVariant(r.toVariant()).sucesso);
}

// Gives each test a 2024 database with rows under neighbouring keys: kind E with code 5, the same
// kind with code 6, and the same code with kind G. A query that ignored either half of the key
// would pick up a wrong row. SetUp creates the database first, then the shared dm, then the
// module.
class TabelasTrabalhoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        inst.criaBanco(2024);
        dm = new Tdm;
        // FUNCAO gets 04 before 01 so that sorted reading can be told from insertion order.
        // BREC_ANT gets the same E 5 row twice, so a removal has to take both copies.
        inst.exec(2024,
                  QStringLiteral(
                      "INSERT INTO Lumadex_FUNCAO VALUES (2023, '04', 'ADMINISTRACAO', 'E', 5);"
                      "INSERT INTO Lumadex_FUNCAO VALUES (2023, '01', 'LEGISLATIVA', 'E', 5);"
                      "INSERT INTO Lumadex_FUNCAO VALUES (2023, '10', 'SAUDE', 'E', 6);"
                      "INSERT INTO Lumadex_FUNCAO VALUES (2023, '12', 'EDUCACAO', 'G', 5);"
                      "INSERT INTO Lumadex_BREC_ANT (CODRECEITA, CODORGAO, RECORCPERANT, RECREALPERANT, CODRECVINC,"
                      " ESPECNATREC, TPNIVRECORC, NUMNIVRECORC, CARACPEC, TIPO, CODENTGRP)"
                      " VALUES ('11120000', '01', 10.00, 5.00, '0001', 'IPTU', 'A', '05', '000', 'E', 5);"
                      "INSERT INTO Lumadex_BREC_ANT (CODRECEITA, CODORGAO, RECORCPERANT, RECREALPERANT, CODRECVINC,"
                      " ESPECNATREC, TPNIVRECORC, NUMNIVRECORC, CARACPEC, TIPO, CODENTGRP)"
                      " VALUES ('11120000', '01', 10.00, 5.00, '0001', 'IPTU', 'A', '05', '000', 'E', 5);"
                      "INSERT INTO Lumadex_BREC_ANT (CODRECEITA, CODORGAO, RECORCPERANT, RECREALPERANT, CODRECVINC,"
                      " ESPECNATREC, TPNIVRECORC, NUMNIVRECORC, CARACPEC, TIPO, CODENTGRP)"
                      " VALUES ('11130000', '01', 1.00, 1.00, '0001', 'ISS', 'A', '05', '000', 'G', 5);"));
        pad = new TdmPAD;
    }
    void TearDown() override
    {
        // Teardown runs in reverse of SetUp. dm is not a member of the fixture, so it is cleared
        // to keep a dangling pointer from reaching the next test.
        delete pad;
        delete dm;
        dm = nullptr;
    }

    QStringList codigos(const QString &sql)
    {
        // Reads through a transaction of its own, so it shows what was committed and not edits
        // still waiting in a dataset.
        fb::Transaction tx(dm->Conexao->database());
        fb::Statement st(tx);
        st.prepare(sql);
        st.execute();
        QStringList r;
        while (st.fetch()) r << st.asString(0).trimmed();
        return r;
    }

    InstalacaoTeste inst;
    MessageRecorder boxes;
    TdmPAD *pad = nullptr;
};

TEST_F(TabelasTrabalhoTest, OpensOneKeyInOrderAndWritesBackToItsTable)
{
    pad::TabelasTrabalho &t = pad::tabelasTrabalho(*pad);
    EXPECT_EQ(&t, &pad::tabelasTrabalho(*pad)); // one set per module
    data::ClientDataSet &funcao = *t.cds(pad::Tabela::FUNCAO);
    EXPECT_EQ(funcao.objectName(), QStringLiteral("cdsLumadex_FUNCAO"));

    t.abre(pad::Tabela::FUNCAO, QStringLiteral("E"), 5);
    // Two of the four seeded rows belong to E 5, and 01 comes first although 04 was inserted
    // before it.
    ASSERT_EQ(funcao.recordCount(), 2);
    EXPECT_EQ(funcao.field(u"FUNCCOD").asString(), QStringLiteral("01"));

    // The new row gets its kind and code by hand; these place it under E 5, where the count below
    // finds it.
    funcao.append();
    funcao.field(u"FUNCANO").setAsInteger(2024);
    funcao.field(u"FUNCCOD").setAsString(QStringLiteral("08"));
    funcao.field(u"FUNCNOME").setAsString(QStringLiteral("ASSISTENCIA"));
    funcao.field(u"FUNCTIPO").setAsString(QStringLiteral("E"));
    funcao.field(u"FUNCCODENTGRP").setAsInteger(5);
    funcao.post();
    funcao.first();
    funcao.edit();
    funcao.field(u"FUNCNOME").setAsString(QStringLiteral("LEGISLATIVO"));
    funcao.post();
    {
        data::UpdateTransaction tx(dm->Conexao->database());
        tx.start();
        // The insert and the edit go to the table in one transaction, and zero means no row
        // failed. The commit must come before codigos reads the table.
        ASSERT_EQ(funcao.applyUpdates(-1, tx), 0);
        tx.commit();
    }
    EXPECT_EQ(codigos(QStringLiteral("select FUNCCOD || ':' || trim(FUNCNOME) from Lumadex_FUNCAO "
                                     "order by FUNCTIPO, FUNCCODENTGRP, FUNCCOD")),
              (QStringList{"01:LEGISLATIVO", "04:ADMINISTRACAO", "08:ASSISTENCIA", "10:SAUDE", "12:EDUCACAO"}));
    // The two seeded rows plus the added 08 make three; the G row with the same code is counted
    // apart.
    EXPECT_EQ(t.conta(pad::Tabela::FUNCAO, QStringLiteral("E"), 5), 3);
    EXPECT_EQ(t.conta(pad::Tabela::FUNCAO, QStringLiteral("G"), 5), 1);
}

TEST_F(TabelasTrabalhoTest, RemovesEveryRowOfOneKeyOnly)
{
    pad::TabelasTrabalho &t = pad::tabelasTrabalho(*pad);
    {
        fb::Transaction tx(dm->Conexao->database());
        tx.start();
        t.exclui(pad::Tabela::BREC_ANT, QStringLiteral("E"), 5, tx);
        // The kind is given in lower case here, yet the stored E rows must go. Of the four rows,
        // 04 and 01 are removed, which leaves E6 and G5.
        t.exclui(pad::Tabela::FUNCAO, QStringLiteral("e"), 5, tx);
        tx.commit();
    }
    EXPECT_EQ(codigos(QStringLiteral("select TIPO || CODENTGRP from Lumadex_BREC_ANT")), (QStringList{"G5"}));
    EXPECT_EQ(codigos(QStringLiteral("select FUNCTIPO || FUNCCODENTGRP from Lumadex_FUNCAO order by 1")),
              (QStringList{"E6", "G5"}));

    // A kind is one of the two letters; anything else never reaches the SQL.
    EXPECT_THROW(t.abre(pad::Tabela::FUNCAO, QStringLiteral("E' or 1=1 --"), 5), std::invalid_argument);
    // conta has to refuse a bad kind just as abre does, here on another table.
    EXPECT_THROW(t.conta(pad::Tabela::ORGAO, QString(), 5), std::invalid_argument);
}

TEST_F(TabelasTrabalhoTest, EveryTableOpensOnItsKeyColumns)
{
    pad::TabelasTrabalho &t = pad::tabelasTrabalho(*pad);
    for (int i = 0; i < pad::kTabelaCount; ++i) {
        // The loop casts plain numbers, so the enum values must run from 0 to kTabelaCount - 1
        // without gaps. A table added to the enum and the count is then covered here too.
        const auto tabela = pad::Tabela(i);
        const pad::DefinicaoTabela &d = pad::definicao(tabela);
        ASSERT_NO_THROW(t.abre(tabela, QStringLiteral("G"), 5)) << d.nome.toStdString();
        EXPECT_EQ(t.cds(tabela)->fieldIndex(d.campoTipo) >= 0, true) << d.nome.toStdString();
        // ehRegistro must be true exactly for the tables whose definition names a year column.
        EXPECT_EQ(pad::ehRegistro(tabela), !d.campoAno.isEmpty()) << d.nome.toStdString();
    }
    // Under G 5 only the 11130000 row matches; the two E copies stay out.
    EXPECT_EQ(t.cds(pad::Tabela::BREC_ANT)->recordCount(), 1);
    t.fechaTodas();
    EXPECT_FALSE(t.cds(pad::Tabela::BREC_ANT)->isActive());
}

} // namespace
