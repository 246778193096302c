// The court-file data module on a small database: entity groups, the mapping lists and their
// saves, and the lists of procurements and contracts sent to the court with their marks.

#include "core/udmgerallumadex.h"

#include "core/funcoes.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"
#include "support/message_recorder.h"
#include "support/test_database.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Linhas = std::vector<std::string>;

// The rows are chosen so that each filter has something to leave out. Codes are missing both as
// NULL and as an empty text, since both count as unfilled. Group 7 gets its members as 4 then 1,
// so the ascending order expected later must come from the query. Procurement 103 and contract C3
// belong to entity 2, while 104 and C4 were not sent. The code O'2 and the description with an
// apostrophe check that search texts are passed as values.
const char *const kCadastros = R"SQL(
INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, TIPO_TCE4) VALUES (1, 'Prefeitura', 1, NULL);
INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, TIPO_TCE4) VALUES (2, 'Câmara', 2, '');
INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, TIPO_TCE4) VALUES (3, 'RPPS', 8, '0301');
INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, TIPO_TCE4) VALUES (4, 'Autarquia', 6, NULL);
INSERT INTO TABEMPGRUPO (GRUPO, DESCRICAO) VALUES (7, 'Consolidado');
INSERT INTO TABEMPGRUPO (GRUPO, DESCRICAO) VALUES (8, 'Vazio');
INSERT INTO TABEMPREL (GRUPO, EMPRESA) VALUES (7, 4);
INSERT INTO TABEMPREL (GRUPO, EMPRESA) VALUES (7, 1);

INSERT INTO TABUNIDADE (PODER, ORGAO, UNIDADE, NOME, CODTCE, CODLO) VALUES (1, '01', '01', 'Gabinete', NULL, 2);
INSERT INTO TABUNIDADE (PODER, ORGAO, UNIDADE, NOME, CODTCE, CODLO) VALUES (1, '01', '00', 'Executivo', '01', 1);
INSERT INTO TABUNIDADE (PODER, ORGAO, UNIDADE, NOME, CODTCE, CODLO) VALUES (2, '02', '01', 'Câmara', '', 3);
INSERT INTO TABUNIDADE (PODER, ORGAO, UNIDADE, NOME, CODTCE, CODLO) VALUES (95, '95', '01', 'Extra', NULL, 4);

INSERT INTO CADUNIMEDIDA (SIGLA, DESCRICAO, SIGLA_TCE) VALUES ('UN', 'UNIDADE', 'UN');
INSERT INTO CADUNIMEDIDA (SIGLA, DESCRICAO, SIGLA_TCE) VALUES ('KG', 'QUILO', NULL);
INSERT INTO CADUNIMEDIDA (SIGLA, DESCRICAO, SIGLA_TCE) VALUES ('KM', 'QUILÔMETRO', NULL);
INSERT INTO CADUNIMEDIDA (SIGLA, DESCRICAO, SIGLA_TCE) VALUES ('CP', 'COPO D''ÁGUA', NULL);

-- Entity 1's procurements 100 to 102 and entity 2's 103 were sent; 104 was not.
INSERT INTO CADLIC (NUMLIC, EMPRESA, PROCLIC, NUMPRO, PROCESSO, PROCESSO_ANO, MODLIC, DISCR, DISCR7, COMP, ENVIOTCE, DTENVIO_TCE)
  VALUES (10, 1, '000001/23', 5, '77', '2023', 'PP01', 'Compra de copos d''água', 'GLOBAL', '0', 'S', '2024-02-10');
INSERT INTO CADLIC (NUMLIC, EMPRESA, PROCLIC, NUMPRO, PROCESSO, PROCESSO_ANO, MODLIC, DISCR, DISCR7, COMP, ENVIOTCE, DTENVIO_TCE)
  VALUES (11, 1, '000002/23', 6, '78', '2023', 'DIS1', 'Pneus', 'MENOR PREÇO GLOBAL', '1', 'S', '2024-03-10');
INSERT INTO CADLIC (NUMLIC, EMPRESA, PROCLIC, NUMPRO, PROCESSO, PROCESSO_ANO, MODLIC, DISCR, DISCR7, COMP, ENVIOTCE, DTENVIO_TCE)
  VALUES (12, 1, '000003/24', 7, '12', '2024', 'PP01', 'Merenda', 'ITEM', '3', 'S', '2024-04-10');
INSERT INTO CADLIC (NUMLIC, EMPRESA, PROCLIC, NUMPRO, COMP, ENVIOTCE) VALUES (13, 2, '000004/24', 8, '1', 'S');
INSERT INTO CADLIC (NUMLIC, EMPRESA, PROCLIC, NUMPRO, COMP) VALUES (14, 1, '000005/24', 9, '1');
INSERT INTO CADPROLIC (NUMLIC, ITEM, LOTELIC) VALUES (11, 1, NULL);
INSERT INTO CADPROLIC (NUMLIC, ITEM, LOTELIC) VALUES (10, 1, 1);
INSERT INTO REGPRECO (NUMLIC, SEQUENCIA, DTPRAZO, ULTIMA) VALUES (10, 1, '2024-06-30', 'N');
INSERT INTO REGPRECO (NUMLIC, SEQUENCIA, DTPRAZO, ULTIMA) VALUES (10, 2, '2024-12-31', 'S');
INSERT INTO CADLICITACAO (NLICITACAO, NUMLIC, EMPRESA, ENVIOU_TCE, DTENVIO_TCE, CADLIC) VALUES (100, 10, 1, 'S', '2024-02-10', NULL);
INSERT INTO CADLICITACAO (NLICITACAO, NUMLIC, EMPRESA, ENVIOU_TCE, DTENVIO_TCE, CADLIC) VALUES (101, 11, 1, 'S', '2024-03-10', NULL);
INSERT INTO CADLICITACAO (NLICITACAO, NUMLIC, EMPRESA, ENVIOU_TCE, DTENVIO_TCE, CADLIC) VALUES (102, 12, 1, 'S', '2024-04-10', NULL);
INSERT INTO CADLICITACAO (NLICITACAO, NUMLIC, EMPRESA, ENVIOU_TCE, DTENVIO_TCE, CADLIC) VALUES (103, 13, 2, 'S', '2024-04-10', NULL);
INSERT INTO CADLICITACAO (NLICITACAO, NUMLIC, EMPRESA, ENVIOU_TCE, DTENVIO_TCE, CADLIC) VALUES (104, 14, 1, 'N', NULL, NULL);

INSERT INTO CONTRATOS (CODIGO, CONTRATONUM, EMPRESA, PROCLIC, OBJETO, ENVIOU_TCE, DTENVIO_TCE)
  VALUES ('C1', '1/2024', 1, '000001/23', 'Copos', 'S', '2024-02-10');
INSERT INTO CONTRATOS (CODIGO, CONTRATONUM, EMPRESA, PROCLIC, OBJETO, ENVIOU_TCE, DTENVIO_TCE)
  VALUES ('O''2', '2/2024', 1, '000002/23', 'Pneus de caminhão', 'S', '2024-03-10');
INSERT INTO CONTRATOS (CODIGO, CONTRATONUM, EMPRESA, PROCLIC, OBJETO, ENVIOU_TCE, DTENVIO_TCE)
  VALUES ('C3', '3/2024', 2, '000004/24', 'Papel', 'S', '2024-04-10');
INSERT INTO CONTRATOS (CODIGO, CONTRATONUM, EMPRESA, OBJETO, ENVIOU_TCE) VALUES ('C4', '4/2024', 1, 'Tinta', 'N');
)SQL";

// A row the database refuses, to see what a failed save leaves behind.
const char *const kRecusas = R"SQL(
CREATE EXCEPTION E_TESTE_RECUSA 'Valor recusado pela base';
SET TERM ^ ;
CREATE TRIGGER TESTE_TABEMPRESA_BU FOR TABEMPRESA BEFORE UPDATE AS
BEGIN
  IF (NEW.TIPO_TCE4 = '9900') THEN EXCEPTION E_TESTE_RECUSA;
END^
CREATE TRIGGER TESTE_CADUNIMEDIDA_BU FOR CADUNIMEDIDA BEFORE UPDATE AS
BEGIN
  IF (NEW.SIGLA_TCE = 'XX') THEN EXCEPTION E_TESTE_RECUSA;
END^
CREATE TRIGGER TESTE_CADLICITACAO_BU FOR CADLICITACAO BEFORE UPDATE AS
BEGIN
  IF (OLD.NLICITACAO = 101) THEN EXCEPTION E_TESTE_RECUSA;
END^
SET TERM ; ^
)SQL";

// Every test starts from a fresh database with the same rows, because a new fixture object is
// built for each one. Changes made by one test therefore never reach another.
class GeralLumadex : public ::testing::Test {
protected:
    GeralLumadex()
    {
        tdb.exec(QString::fromUtf8(kCadastros));
        // The triggers act on updates only and refuse three things: entity code 9900, unit code
        // XX, and any update of procurement 101. The tests use these to make a save fail partway.
        tdb.exec(QString::fromUtf8(kRecusas));
        dm.setConexao(&tdb.db());
    }

    Linhas consulta(const QString &sql)
    {
        // Reads in a transaction of its own, so it shows what the module has committed and not
        // what its datasets hold in memory.
        fb::Transaction tx(tdb.db());
        fb::Statement st(tx);
        st.prepare(sql);
        st.execute();
        Linhas out;
        while (st.fetch()) {
            QStringList cells;
            for (int i = 0; i < st.columnCount(); ++i)
                cells << (st.isNull(i) ? QStringLiteral("<null>") : st.asString(i).trimmed());
            out.push_back(cells.join(u'|').toStdString());
        }
        return out;
    }

    // One field of every row the dataset shows, in order.
    static Linhas coluna(data::ClientDataSet *cds, const char *campo)
    {
        Linhas out;
        // This walks the dataset's own cursor and leaves it past the last row, so a test has to
        // call locate again before it acts on a current row.
        for (cds->first(); !cds->eof(); cds->next())
            out.push_back(cds->field(QString::fromLatin1(campo)).asString().toStdString());
        return out;
    }

    static void edita(data::ClientDataSet *cds, const char *chave, const data::Value &valor, const char *campo,
                      const QString &novo)
    {
        // If the row is not found the helper returns before editing, so no other row is changed by
        // mistake, but the calling test continues.
        ASSERT_TRUE(cds->locate(QLatin1String(chave), {valor}));
        cds->edit();
        cds->field(QString::fromLatin1(campo)).setAsString(novo);
        // Posting only records the change in the dataset; it reaches the database when the module
        // saves.
        cds->post();
    }

    // Joined into one text, so comparing it with a single message also proves that no second one
    // was shown.
    static std::string texts(const MessageRecorder &r) { return r.texts().join(QStringLiteral(" / ")).toStdString(); }

    // Declared before dm, so it is destroyed after it: dm holds a pointer to this connection.
    TestDatabase tdb;
    TdmGeralLumadex dm;
    MessageRecorder mensagens;
};

TEST_F(GeralLumadex, EntityGroupFilter)
{
    // The first argument is put before each column name, so the caller passes the alias with its
    // dot. The brackets keep the ORs together when the text is joined to other conditions.
    EXPECT_EQ(dm.ACHA_GRUPO("A.", "7"), "(A.EMPRESA=1 OR A.EMPRESA=4)");
    EXPECT_EQ(dm.ACHA_GRUPO("TABEMPRESA.", " 7 "), "(TABEMPRESA.EMPRESA=1 OR TABEMPRESA.EMPRESA=4)");
    // Group 8 has no members, and the result is an empty text rather than empty brackets.
    EXPECT_EQ(dm.ACHA_GRUPO("A.", "8"), "");
    // The group has to be a whole number; any other text raises ConversionError.
    EXPECT_THROW(dm.ACHA_GRUPO("A.", "7 OR 1=1"), ConversionError);
}

TEST_F(GeralLumadex, MappingListsShowTheUnfilledRowsAndTheChoices)
{
    dm.AbreTabela_RelacionaEntUniOrcam(true);
    // With true the list keeps rows whose code is NULL (1 and 4) or empty (2). Entity 3 has a code
    // and shows only with false.
    EXPECT_EQ(coluna(dm.cdsAux, "EMPRESA"), (Linhas{"1", "2", "4"}));
    dm.AbreTabela_RelacionaEntUniOrcam(false);
    EXPECT_EQ(coluna(dm.cdsAux, "EMPRESA"), (Linhas{"1", "2", "3", "4"}));

    dm.AbreTabela_RelacionaUniOrcam(true);
    // The unit Extra has no code either, yet it appears in neither list nor among the choices
    // below: units of power 95 are left out.
    EXPECT_EQ(coluna(dm.cdsAux, "NOME"), (Linhas{"Gabinete", "Câmara"}));
    dm.AbreTabela_RelacionaUniOrcam(false);
    EXPECT_EQ(coluna(dm.cdsAux, "NOME"), (Linhas{"Executivo", "Gabinete", "Câmara"}));

    // Each choice starts with the two digits of ORGAO followed by the two of UNIDADE, so 01 and 00
    // give 0100.
    EXPECT_EQ(dm.CarregaMemo_RelacionaEntUniOrcam(),
              (QStringList{"0100 - Executivo", "0101 - Gabinete", "0201 - Câmara"}));

    // A unit saved with its code leaves the list of the unfilled ones.
    dm.AbreTabela_RelacionaUniOrcam(true);
    edita(dm.cdsAux, "NOME", QStringLiteral("Gabinete"), "CODTCE", QStringLiteral("01"));
    EXPECT_TRUE(dm.Grava());
    // Opened again because the filter is applied by the query; this reads what was really saved.
    dm.AbreTabela_RelacionaUniOrcam(true);
    EXPECT_EQ(coluna(dm.cdsAux, "NOME"), Linhas{"Câmara"});
    EXPECT_EQ(texts(mensagens), "Salvo com sucesso!");

    // Units of measure: the search text is a value, quotes and all.
    dm.AbreTabela_CadastroMaterial(0, QStringLiteral("D'ÁGUA"));
    // 0 searches the description and 1 the abbreviation. The match may lie inside the text, as
    // D'ÁGUA does in COPO D'ÁGUA.
    EXPECT_EQ(coluna(dm.cdsAux, "SIGLA"), Linhas{"CP"});
    dm.AbreTabela_CadastroMaterial(1, QStringLiteral("K"));
    EXPECT_EQ(coluna(dm.cdsAux, "SIGLA"), (Linhas{"KG", "KM"}));
    dm.AbreTabela_CadastroMaterial(1, QString());
    // An empty search sets no condition and lists every unit.
    EXPECT_EQ(coluna(dm.cdsAux, "SIGLA"), (Linhas{"CP", "KG", "KM", "UN"}));
}

TEST_F(GeralLumadex, FailedSaveKeepsEveryChangeForTheNextSave)
{
    dm.AbreTabela_RelacionaEntUniOrcam(false);
    edita(dm.cdsAux, "EMPRESA", data::intValue(1), "TIPO_TCE4", QStringLiteral("0101"));
    // Entity 2 gets the code its trigger refuses, while the change to entity 1 is acceptable by
    // itself.
    edita(dm.cdsAux, "EMPRESA", data::intValue(2), "TIPO_TCE4", QStringLiteral("9900"));

    EXPECT_FALSE(dm.Grava());
    // Two messages are expected: first the database's own reason, then the general failure.
    ASSERT_EQ(mensagens.count(), 2);
    EXPECT_TRUE(mensagens.messages()[0].text.contains(QStringLiteral("Valor recusado pela base")));
    EXPECT_EQ(mensagens.last().text, "Erro ao Gravar o Registro!");
    EXPECT_EQ(mensagens.last().kind, ui::MessageKind::Error);
    // The row that went through was rolled back with the other, and both are still to be saved.
    EXPECT_EQ(consulta("SELECT EMPRESA, TIPO_TCE4 FROM TABEMPRESA WHERE EMPRESA < 3 ORDER BY 1"),
              (Linhas{"1|<null>", "2|"}));
    EXPECT_EQ(dm.cdsAux->changeCount(), 2);

    // Saving again without a correction fails again rather than claiming success.
    mensagens.clear();
    EXPECT_FALSE(dm.Grava());
    EXPECT_EQ(mensagens.last().text, "Erro ao Gravar o Registro!");

    mensagens.clear();
    // Only entity 2 is corrected. The edit of entity 1 is still waiting from the first attempt and
    // is saved together with it, as the 1|0101 below shows.
    edita(dm.cdsAux, "EMPRESA", data::intValue(2), "TIPO_TCE4", QStringLiteral("0201"));
    EXPECT_TRUE(dm.Grava());
    EXPECT_EQ(texts(mensagens), "Salvo com sucesso!");
    EXPECT_EQ(mensagens.last().kind, ui::MessageKind::Information);
    EXPECT_EQ(consulta("SELECT EMPRESA, TIPO_TCE4 FROM TABEMPRESA WHERE EMPRESA < 3 ORDER BY 1"),
              (Linhas{"1|0101", "2|0201"}));
    EXPECT_EQ(dm.cdsAux->changeCount(), 0);

    // Nothing left to save is a success.
    mensagens.clear();
    // Grava reports success even when the dataset has no change to send, so its result does not
    // tell whether anything was written.
    EXPECT_TRUE(dm.Grava());
    EXPECT_EQ(texts(mensagens), "Salvo com sucesso!");
}

TEST_F(GeralLumadex, UnitsOfMeasureSaveAllOrNothing)
{
    QPushButton fechar;
    // A new button is enabled, so it is disabled first; otherwise the checks below could not tell
    // whether the save had enabled it.
    fechar.setEnabled(false);
    dm.AbreTabela_CadastroMaterial(1, QStringLiteral("K"));
    edita(dm.cdsAux, "SIGLA", QStringLiteral("KG"), "SIGLA_TCE", QStringLiteral("KG"));
    // KG would be accepted and KM is refused, which shows whether the first update is undone along
    // with the second.
    edita(dm.cdsAux, "SIGLA", QStringLiteral("KM"), "SIGLA_TCE", QStringLiteral("XX"));

    EXPECT_FALSE(dm.Grava_CadastroMaterial(&fechar));
    EXPECT_EQ(mensagens.last().text, "Erro ao Gravar o Registro!");
    // The button stays disabled after a failure, since the edits are still unsaved.
    EXPECT_FALSE(fechar.isEnabled());
    EXPECT_EQ(consulta("SELECT SIGLA, SIGLA_TCE FROM CADUNIMEDIDA WHERE SIGLA LIKE 'K%' ORDER BY 1"),
              (Linhas{"KG|<null>", "KM|<null>"}));
    // The edits are still there to be corrected.
    EXPECT_EQ(dm.cdsAux->changeCount(), 2);

    mensagens.clear();
    // KG is not touched again; its edit from the first attempt must be saved here too.
    edita(dm.cdsAux, "SIGLA", QStringLiteral("KM"), "SIGLA_TCE", QStringLiteral("KM"));
    EXPECT_TRUE(dm.Grava_CadastroMaterial(&fechar));
    EXPECT_EQ(texts(mensagens), "Salvo com sucesso!");
    EXPECT_TRUE(fechar.isEnabled());
    EXPECT_EQ(fechar.text(), "Fechar");
    EXPECT_EQ(consulta("SELECT SIGLA, SIGLA_TCE FROM CADUNIMEDIDA WHERE SIGLA LIKE 'K%' ORDER BY 1"),
              (Linhas{"KG|KG", "KM|KM"}));
    // Reloaded with the same search.
    EXPECT_EQ(coluna(dm.cdsAux, "SIGLA"), (Linhas{"KG", "KM"}));
    EXPECT_EQ(dm.cdsAux->changeCount(), 0);
}

TEST_F(GeralLumadex, SentListsAndTheirSearches)
{
    // A piece of SQL that starts with AND, because it is appended to the conditions of the list
    // queries. It has to be set before the lists are opened.
    dm.FILTRO_EMPRESA = QStringLiteral(" AND TABEMPRESA.EMPRESA=1");
    dm.AbreTabela_SelecaoLicit();
    // Newest first: year, then number.
    EXPECT_EQ(coluna(dm.cdsLic, "NLICITACAO"), (Linhas{"102", "101", "100"}));
    // C3 is missing because it belongs to entity 2, and C4 because it was not sent.
    EXPECT_EQ(coluna(dm.cdsContratos, "CODIGO"), (Linhas{"C1", "O'2"}));

    // These fields are computed. COMP 0 reads as INICIADA. The type is LOTE because an item has a
    // lot number, although DISCR7 says GLOBAL. The deadline is the one from the price record
    // marked ULTIMA = S, 31 December and not 30 June. CODTCE shows NUMPRO.
    ASSERT_TRUE(dm.cdsLic->locate(QStringLiteral("NLICITACAO"), {data::intValue(100)}));
    EXPECT_EQ(dm.cdsLic->field(u"SITUACAO").asString(), "INICIADA");
    EXPECT_EQ(dm.cdsLic->field(u"TIPOLIC").asString(), "LOTE");
    EXPECT_EQ(dm.cdsLic->field(u"DTPRAZO").asDate(), QDate(2024, 12, 31));
    EXPECT_EQ(dm.cdsLic->field(u"CODTCE").asString(), "5");
    ASSERT_TRUE(dm.cdsLic->locate(QStringLiteral("NLICITACAO"), {data::intValue(101)}));
    // The item of 101 has no lot, so the type comes from DISCR7, where MENOR PREÇO GLOBAL is
    // reduced to GLOBAL.
    EXPECT_EQ(dm.cdsLic->field(u"TIPOLIC").asString(), "GLOBAL");

    struct Caso {
        const char *nome;
        QStringList args; // CodTCE .. Situacao
        Linhas esperado;
    };
    // An empty argument sets no condition, and neither do the blank input mask with only a slash
    // or TODAS. ABERTA covers COMP 0 and 1, ENCERRADA covers 3. Both ends of the date range count:
    // 102, sent on 10/04/2024, is found with that day as the end, while 100, sent in February,
    // falls before the start. Code and description are trimmed, and the description matches in
    // either case, accents included.
    const Caso casos[] = {
        {"nada", {"", "", "", "   /  ", "", "", "", "", "", "", "TODAS"}, {"102", "101", "100"}},
        {"aberta", {"", "", "", "", "", "", "", "", "", "", "ABERTA"}, {"101", "100"}},
        {"ano", {"", "", "", "", "2023", "", "", "", "", "", ""}, {"101", "100"}},
        {"codigo", {" 6 ", "", "", "", "", "", "", "", "", "", ""}, {"101"}},
        {"datas", {"", "01/03/2024", "10/04/2024", "", "", "", "", "", "", "", ""}, {"102", "101"}},
        {"processo", {"", "", "", "000003/24", "", "", "", "12", "2024", "", ""}, {"102"}},
        {"modalidade", {"", "", "", "", "", "PREGÃO PRESENCIAL", "", "", "", "", ""}, {"102", "100"}},
        {"descricao", {"", "", "", "", "", "", "", "", "", " D'ÁGUA ", ""}, {"100"}},
        {"encerrada", {"", "", "", "", "", "", "", "", "", "", "ENCERRADA"}, {"102"}},
    };
    for (const Caso &c : casos) {
        const QStringList &a = c.args;
        dm.pesquisa_licitacao(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10]);
        EXPECT_EQ(coluna(dm.cdsLic, "NLICITACAO"), c.esperado) << c.nome;
    }
    // The form is day/month/year and the day must exist, so 31 February raises an error instead of
    // being ignored or moved to March.
    EXPECT_THROW(dm.pesquisa_licitacao("", "31/02/2024", "", "", "", "", "", "", "", "", ""), ConversionError);

    // The entity filter holds in the search too, for a group as for one entity.
    dm.FILTRO_EMPRESA = QStringLiteral(" AND (TABEMPRESA.EMPRESA=2 OR TABEMPRESA.EMPRESA=4)");
    dm.AbreTabela_SelecaoLicit(); // the last search still holds
    // Entity 2's 103 was sent, but the search that last ran asked for ENCERRADA and 103 has COMP
    // 1. It appears only after a search without conditions.
    EXPECT_EQ(coluna(dm.cdsLic, "NLICITACAO"), Linhas{});
    dm.pesquisa_licitacao("", "", "", "", "", "", "", "", "", "", "");
    EXPECT_EQ(coluna(dm.cdsLic, "NLICITACAO"), Linhas{"103"});
    dm.FILTRO_EMPRESA = QStringLiteral(" AND TABEMPRESA.EMPRESA=1");
    dm.AbreTabela_SelecaoLicit();
    // The filter changes here without opening the list again. The list is still that of entity 1,
    // the search adds entity 2, and no row satisfies both, so a new filter needs
    // AbreTabela_SelecaoLicit first.
    dm.FILTRO_EMPRESA = QStringLiteral(" AND TABEMPRESA.EMPRESA=2");
    dm.pesquisa_licitacao("", "", "", "", "", "", "", "", "", "", "");
    EXPECT_EQ(coluna(dm.cdsLic, "NLICITACAO"), Linhas{});

    // The contract list is still the one opened for entity 1, so O'2 is found although
    // FILTRO_EMPRESA now names entity 2.
    dm.pesquisa_contrato("O'2", "", "", "", "", "");
    EXPECT_EQ(coluna(dm.cdsContratos, "CODIGO"), Linhas{"O'2"});
    dm.pesquisa_contrato("", "", "", "", "", "CAMINHÃO");
    EXPECT_EQ(coluna(dm.cdsContratos, "CODIGO"), Linhas{"O'2"});
    // Conditions combine: number, earliest date and process must all match, and the empty end date
    // leaves the range open.
    dm.pesquisa_contrato("", "1/2024", "01/02/2024", "", "000001/23", "");
    EXPECT_EQ(coluna(dm.cdsContratos, "CODIGO"), Linhas{"C1"});
    EXPECT_TRUE(mensagens.messages().isEmpty());
}

TEST_F(GeralLumadex, MarkingAProcurementKeepsItsProcessInStep)
{
    // Reads the mark and date of each procurement next to those of its CADLIC row, so a change
    // made in just one of the two tables shows up.
    const QString estado = QStringLiteral(
        "SELECT A.NLICITACAO, A.ENVIOU_TCE, A.DTENVIO_TCE, A.CADLIC, L.ENVIOTCE, L.DTENVIO_TCE "
        "FROM CADLICITACAO A JOIN CADLIC L ON L.NUMLIC = A.NUMLIC WHERE A.NLICITACAO IN (100, 101) ORDER BY 1");
    dm.FILTRO_EMPRESA = QStringLiteral(" AND TABEMPRESA.EMPRESA=1");
    dm.AbreTabela_SelecaoLicit();
    ASSERT_TRUE(dm.cdsLic->locate(QStringLiteral("NLICITACAO"), {data::intValue(100)}));

    dm.atualizaStatusLicitacao(QStringLiteral("DTENVIO_TCE")); // another column: nothing
    dm.atualizaStatusLicitacao(QStringLiteral("ENVIOU_TCE"));
    EXPECT_EQ(dm.cdsLic->field(u"ENVIOU_TCE").asString(), "X");
    // The mark goes from S to X in both tables while both dates stay, and the procurement's CADLIC
    // column receives S. Procurement 101 is there to show that only the current row is affected.
    const Linhas marcado{"100|X|2024-02-10|S|X|2024-02-10", "101|S|2024-03-10|<null>|S|2024-03-10"};
    EXPECT_EQ(consulta(estado), marcado);
    dm.atualizaStatusLicitacao(QStringLiteral("ENVIOU_TCE"));
    // The mark is not a toggle: a second click on a row already at X changes nothing.
    EXPECT_EQ(consulta(estado), marcado);

    // A marked row is no longer "sent": releasing it is refused with its message.
    EXPECT_FALSE(dm.desbloqueiaLicitacao());
    EXPECT_EQ(dm.MsgErro, "Licitação não Enviada ao TCE!!!");
    // The reason for a refusal is left in MsgErro for the caller to show; the module displays
    // nothing itself.
    EXPECT_TRUE(mensagens.messages().isEmpty());

    // When the procurement refuses the change its process is left alone.
    ASSERT_TRUE(dm.cdsLic->locate(QStringLiteral("NLICITACAO"), {data::intValue(101)}));
    dm.atualizaStatusLicitacao(QStringLiteral("ENVIOU_TCE"));
    EXPECT_EQ(consulta(estado), marcado);
    // The dataset must go back to S as well, otherwise the screen would show a mark that the
    // database does not have.
    EXPECT_EQ(dm.cdsLic->field(u"ENVIOU_TCE").asString(), "S");
    EXPECT_EQ(mensagens.count(), 1);
}

TEST_F(GeralLumadex, ReleasingAProcurement)
{
    const QString estado = QStringLiteral(
        "SELECT A.NLICITACAO, A.ENVIOU_TCE, A.DTENVIO_TCE, A.CADLIC, L.ENVIOTCE, L.DTENVIO_TCE "
        "FROM CADLICITACAO A JOIN CADLIC L ON L.NUMLIC = A.NUMLIC WHERE A.NLICITACAO IN (101, 102) ORDER BY 1");
    dm.FILTRO_EMPRESA = QStringLiteral(" AND TABEMPRESA.EMPRESA=1");
    dm.AbreTabela_SelecaoLicit();

    ASSERT_TRUE(dm.cdsLic->locate(QStringLiteral("NLICITACAO"), {data::intValue(102)}));
    EXPECT_TRUE(dm.desbloqueiaLicitacao());
    EXPECT_EQ(dm.MsgErro, "");
    // Releasing clears mark and date in both tables and leaves S in the CADLIC column, so the row
    // keeps a trace of having been handled.
    EXPECT_EQ(consulta(estado),
              (Linhas{"101|S|2024-03-10|<null>|S|2024-03-10", "102|<null>|<null>|S|<null>|<null>"}));
    // Procurement 102 no longer counts as sent, so the list drops it without being opened again by
    // the test.
    EXPECT_EQ(coluna(dm.cdsLic, "NLICITACAO"), (Linhas{"101", "100"}));

    // A refused apply is a failure: nothing changes in either table.
    ASSERT_TRUE(dm.cdsLic->locate(QStringLiteral("NLICITACAO"), {data::intValue(101)}));
    EXPECT_FALSE(dm.desbloqueiaLicitacao());
    // The text has three parts that the caller can rely on: a lead, the database's own reason, and
    // the closing line that says the operation was cancelled.
    EXPECT_TRUE(dm.MsgErro.startsWith(QStringLiteral("Erro:"))) << dm.MsgErro.toStdString();
    EXPECT_TRUE(dm.MsgErro.contains(QStringLiteral("Valor recusado pela base")));
    EXPECT_TRUE(dm.MsgErro.endsWith(QStringLiteral("\r\rOperação Cancelada!")));
    EXPECT_EQ(consulta(estado).at(0), "101|S|2024-03-10|<null>|S|2024-03-10");
    // The row is still listed, so the user can try again after a failure.
    EXPECT_EQ(coluna(dm.cdsLic, "NLICITACAO"), (Linhas{"101", "100"}));
}

TEST_F(GeralLumadex, ReleasingAContract)
{
    // Covers all contracts, also those of other entities, so that a release reaching beyond the
    // current row would be noticed.
    const QString estado = QStringLiteral("SELECT CODIGO, ENVIOU_TCE, DTENVIO_TCE FROM CONTRATOS ORDER BY 1");
    dm.FILTRO_EMPRESA = QStringLiteral(" AND TABEMPRESA.EMPRESA=1");
    dm.AbreTabela_SelecaoLicit();

    // A click on the status leaves the contract's mark as it is.
    ASSERT_TRUE(dm.cdsContratos->locate(QStringLiteral("CODIGO"), {QStringLiteral("O'2")}));
    // Taken before the click and compared as a whole: unlike a procurement, a contract is not
    // marked through its status column.
    const Linhas antes = consulta(estado);
    dm.atualizaStatusContrato(QStringLiteral("ENVIOU_TCE"));
    EXPECT_EQ(consulta(estado), antes);

    // Acts on the current row, so it depends on the locate above; the queries in between use their
    // own statement and do not move the dataset.
    EXPECT_TRUE(dm.desbloqueiaContrato());
    EXPECT_EQ(consulta(estado), (Linhas{"C1|S|2024-02-10", "C3|S|2024-04-10", "C4|N|<null>", "O'2|<null>|<null>"}));
    // The released contract leaves the list at once, as a released procurement does.
    EXPECT_EQ(coluna(dm.cdsContratos, "CODIGO"), Linhas{"C1"});

    dm.FILTRO_EMPRESA.clear();
    dm.AbreTabela_SelecaoLicit();
    // C4 carries the mark N, so this search leaves no sent contract to release and the call is
    // refused with a reason in MsgErro.
    dm.pesquisa_contrato("C4", "", "", "", "", "");
    EXPECT_FALSE(dm.desbloqueiaContrato());
    EXPECT_EQ(dm.MsgErro, "Contrato não Enviado ao TCE!!!");

    // Neither the release nor the refusal shows a message; reporting them is up to the caller.
    EXPECT_TRUE(mensagens.messages().isEmpty());
}

} // namespace
