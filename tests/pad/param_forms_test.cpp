// The parameters form and the registration form of the people responsible for the delivery,
// driven by their component names on an embedded database.

#include "pad/pesquisaspad.h"
#include "pad/ucadastro.h"
#include "pad/udmpad.h"
#include "pad/uparametros.h"

#include "core/basedados.h"
#include "platform/data/clientdataset.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include "support/instalacao_teste.h"
#include "support/message_recorder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Gives a test its own installation with a 2024 database, one parameters row, two entities and
// seven people. The forms edit through the datasets of modulo, while valor reads the tables in a
// separate transaction on the same connection, so a check sees what was committed and not what is
// pending on a form. googletest builds a new fixture object for each test, so these members do not
// carry over.
class FormsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        inst.criaBanco(2024);
        dm = new Tdm;
        // Entity 5 is complete, with blanks around the accountant's data to show trimming. Entity
        // 7 has a null TIPO, the case the registration form refuses.
        inst.exec(2024, QStringLiteral(
                            "INSERT INTO Lumadex_PARAM (SIAPC, CTA_DISP, CAD_RELAC_FICHA, RUBZEROS, LICANO, MUNICIPIO,"
                            " CONTRATO_PAD) VALUES ('F', 'C', 'S', '000', '2024', 'CORDIVA', 'C');"
                            "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO, CRC_CONT, NOME_CONT)"
                            " VALUES (5, 'PREFEITURA', 1, ' RS-012345/O ', ' MARIA CONTADORA ');"
                            "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO) VALUES (7, 'SEM TIPO', NULL);"));
        // arg replaces every %1 in the string, so person 3 is PESSOA 3 with telephone 51993. Seven
        // people match the seven lookup buttons of the registration form.
        for (int c = 1; c <= 7; ++c)
            inst.exec(2024, QStringLiteral("INSERT INTO DESFOR (CODIF, NOME, CARGO, TELEF) VALUES (%1, 'PESSOA %1', "
                                           "'CARGO %1', '5199%1');")
                                .arg(c));
        // Installs an empty set of lookups and keeps the former one, which TearDown puts back.
        anteriores = pad::substituiPesquisas({});
    }
    // The former lookups return here because those installed by a test may hold a pointer to this
    // fixture. modulo is deleted while dm still exists, and dm is nulled since it is declared
    // outside the fixture and outlives it.
    void TearDown() override
    {
        pad::substituiPesquisas(anteriores);
        delete modulo;
        delete dm;
        dm = nullptr;
    }

    // Joins the first column of all rows with |, trimmed and with nulls marked, so one string
    // stands for a whole result: sequences 1 and 2 read as 1|2. A query without rows gives an
    // empty string.
    QString valor(const QString &sql)
    {
        fb::Transaction tx(dm->Conexao->database());
        fb::Statement st(tx);
        st.prepare(sql);
        st.execute();
        QStringList r;
        while (st.fetch()) r << (st.isNull(0) ? QStringLiteral("<null>") : st.asString(0).trimmed());
        return r.join(u'|');
    }
    // Transactions of this connection besides the one that asks.
    int outrasTransacoes() { return valor(QStringLiteral("select count(*) - 1 from MON$TRANSACTIONS where "
                                                        "MON$ATTACHMENT_ID = CURRENT_CONNECTION")).toInt(); }

    // As the user types it over what is there, then leaves the field.
    static void digita(QLineEdit *e, const QString &texto)
    {
        // Deleting first lets an empty texto clear the field, which the blank year case relies on.
        e->selectAll();
        e->del();
        e->insert(texto);
        // Focus does not move in the test, so the signal is sent by hand; the checks made on
        // leaving a field depend on it.
        emit e->editingFinished();
    }

    InstalacaoTeste inst;
    MessageRecorder boxes;
    // Built together with the fixture, before SetUp creates dm, and deleted by hand in TearDown.
    TdmPAD *modulo = new TdmPAD;
    pad::Pesquisas anteriores;
};

// ---- parameters ------------------------------------------------------------------------------

TEST_F(FormsTest, ParametersRefuseAYearOfLessThanFourDigits)
{
    // 20a4 has four characters but one is not a digit, and an empty year is allowed. The refused
    // cases come first, while the row still holds the seeded 2024; the last two overwrite it.
    struct Caso {
        const char *licano;
        bool aceito;
    } casos[] = {{"201", false}, {"20a4", false}, {"", true}, {"2019", true}};
    for (const Caso &c : casos) {
        boxes.clear();
        TFrmParametros form(nullptr, &cdsParamPAD(*modulo));
        digita(form.LICANODBEdit, QString::fromLatin1(c.licano));
        form.BtnOk->click();
        // coalesce makes a null year and an empty one read alike, so the blank case passes
        // whichever of them is stored.
        const QString guardado = valor(QStringLiteral("select coalesce(LICANO, '') from Lumadex_PARAM"));
        if (c.aceito) {
            EXPECT_EQ(form.result(), QDialog::Accepted) << c.licano;
            EXPECT_EQ(boxes.count(), 0) << c.licano;
            EXPECT_EQ(guardado, QString::fromLatin1(c.licano));
        } else {
            EXPECT_NE(form.result(), QDialog::Accepted) << c.licano;
            ASSERT_EQ(boxes.count(), 1) << c.licano;
            EXPECT_EQ(boxes.last().text, QStringLiteral("Informe o ano com 4 dígitos !"));
            EXPECT_EQ(boxes.last().kind, ui::MessageKind::Information);
            EXPECT_NE(guardado, QString::fromLatin1(c.licano));
        }
        // The next case builds its form on the same dataset, so the edit is ended before this form
        // goes away.
        form.BtnCancel->click();
    }
}

TEST_F(FormsTest, ParametersStoreACleanMunicipalityAndAFolderWithItsSeparator)
{
    pad::Pesquisas p;
    // The folder comes without its final separator, which the form is expected to append.
    p.pasta = [](QWidget *, const QString &) { return QStringLiteral("C:\\PAD"); };
    pad::substituiPesquisas(p);

    TFrmParametros form(nullptr, &cdsParamPAD(*modulo));
    EXPECT_EQ(form.MUNICIPIODBEdit->text(), QStringLiteral("CORDIVA"));
    digita(form.MUNICIPIODBEdit, QStringLiteral("  São João  "));
    // Typing upper-cases the text but leaves blanks and accents in place; those go at saving, as
    // the stored SAO JOAO shows.
    EXPECT_EQ(form.MUNICIPIODBEdit->text(), QStringLiteral("  SÃO JOÃO  "));
    form.CTA_DISPDBComboBox->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so it
    // is sent here. Item 0 changes the stored C to R.
    emit form.CTA_DISPDBComboBox->activated(0);
    form.btnAbrir->click();
    EXPECT_EQ(form.PATH_ARQUIVO_EXEC_UGDBEdit->text(), QStringLiteral("C:\\PAD\\"));
    form.BtnOk->click();

    EXPECT_EQ(form.result(), QDialog::Accepted);
    // A single string checks three columns; a null in one of them would make the whole
    // concatenation null.
    EXPECT_EQ(valor(QStringLiteral("select MUNICIPIO || '|' || PATH_ARQUIVO_EXEC_UG || '|' || CTA_DISP from Lumadex_PARAM")),
              QStringLiteral("SAO JOAO|C:\\PAD\\|R"));
    EXPECT_EQ(outrasTransacoes(), 0);
}

TEST_F(FormsTest, ParametersFailedSaveRollsBackKeepsTheEditsAndEndsItsTransaction)
{
    // The trigger refuses one municipality, so the same form can fail first and succeed later. SET
    // TERM changes the terminator because the trigger body has semicolons of its own.
    inst.exec(2024, QStringLiteral("CREATE EXCEPTION E_TESTE_PARAM 'parametros bloqueados';"
                                   "SET TERM ^ ;"
                                   "CREATE TRIGGER TESTE_PARAM_BU FOR Lumadex_PARAM BEFORE UPDATE AS "
                                   "BEGIN IF (NEW.MUNICIPIO = 'BLOQUEADO') THEN EXCEPTION E_TESTE_PARAM; END^"
                                   "SET TERM ; ^"));
    TFrmParametros form(nullptr, &cdsParamPAD(*modulo));
    digita(form.MUNICIPIODBEdit, QStringLiteral("BLOQUEADO"));
    digita(form.LICANODBEdit, QStringLiteral("2020"));
    form.BtnOk->click();

    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Erro ao Gravar o Regitro!!!"));
    EXPECT_EQ(boxes.last().kind, ui::MessageKind::Error);
    EXPECT_NE(form.result(), QDialog::Accepted);
    // Both columns keep their seeded values: the year 2020 was not stored without the refused
    // municipality.
    EXPECT_EQ(valor(QStringLiteral("select MUNICIPIO || LICANO from Lumadex_PARAM")), QStringLiteral("CORDIVA2024"));
    EXPECT_EQ(outrasTransacoes(), 0);
    EXPECT_EQ(form.MUNICIPIODBEdit->text(), QStringLiteral("BLOQUEADO"));

    // Corrected, the same form saves what is on it.
    digita(form.MUNICIPIODBEdit, QStringLiteral("CORDIVA"));
    form.BtnOk->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The year was not typed again, so 2020 in the row proves that the first edit survived the
    // failed save.
    EXPECT_EQ(valor(QStringLiteral("select MUNICIPIO || LICANO from Lumadex_PARAM")), QStringLiteral("CORDIVA2020"));
}

TEST_F(FormsTest, ParametersCancelLeavesTheRowAsItWas)
{
    TFrmParametros form(nullptr, &cdsParamPAD(*modulo));
    digita(form.MUNICIPIODBEdit, QStringLiteral("OUTRA"));
    form.BtnCancel->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    // The dataset outlives the form, so a change left pending in it would turn up in the next form
    // opened on it.
    EXPECT_EQ(cdsParamPAD(*modulo).changeCount(), 0);
    EXPECT_EQ(valor(QStringLiteral("select MUNICIPIO from Lumadex_PARAM")), QStringLiteral("CORDIVA"));

    boxes.clear();
    form.SpeedButtonAjudaArqAux->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Forma Antiga \"A\"\r\r")));
}

// ---- responsible people ------------------------------------------------------------------------

class CadastroTest : public FormsTest {
protected:
    // The base runs first: it creates the database and empties the lookups, so a set installed
    // before it would be lost. The set that substituiPesquisas returns here is ignored, because
    // the original one is already in anteriores.
    void SetUp() override
    {
        FormsTest::SetUp();
        pad::Pesquisas p;
        // Answers without a dialog. The code is read from the fixture when the lookup runs, so a
        // test picks the person by setting proximaPessoa before the click.
        p.pessoa = [this](QWidget *) -> std::optional<pad::Escolha> {
            ++pesquisasPessoa;
            return pad::Escolha{proximaPessoa, QString()};
        };
        // Plays a user who closes the entity search without choosing.
        p.empresa = [this](QWidget *) -> std::optional<pad::Escolha> {
            ++pesquisasEmpresa;
            return std::nullopt;
        };
        pad::substituiPesquisas(p);
        form = std::make_unique<TFrmCadastro>(nullptr, &cdsCadastroPAD(*modulo));
        form->show();
    }
    void TearDown() override
    {
        // The form works on a dataset of modulo, so it has to go before the base deletes modulo.
        form.reset();
        FormsTest::TearDown();
    }

    int proximaPessoa = 1;
    int pesquisasPessoa = 0, pesquisasEmpresa = 0;
    // Held by pointer so that a test can destroy the form and build another over reloaded data.
    std::unique_ptr<TFrmCadastro> form;
};

TEST_F(CadastroTest, ConfirmAsksForEachRequiredColumnInOrder)
{
    EXPECT_FALSE(form->BtnOk->isEnabled());
    EXPECT_TRUE(form->BtnInserir->isEnabled());
    form->BtnInserir->click();
    EXPECT_TRUE(form->emEdicao());
    EXPECT_TRUE(form->BtnOk->isEnabled());
    EXPECT_FALSE(form->BtnInserir->isEnabled());

    const QStringList esperadas{
        QStringLiteral("Sequência deve ser informado!"),
        QStringLiteral("Entidade deve ser informada!"),
        QStringLiteral("Informações do atual Titular Responsável pelo ente jurisdicionado deve ser informado!"),
        QStringLiteral("Informações do Titular Responsável pelo ente jurisdicionado na época das Informações deve ser "
                       "informado!"),
        QStringLiteral("Informações da Empresa Prestadora do Serviço de Informática deve ser informado!"),
        QStringLiteral("Responsável pela Empresa Prestadora do Serviço de Informática  deve ser informado!"),
        QStringLiteral("Informações  do Responsável pela geração dos Dados e Informações deve ser informado!"),
        QStringLiteral("Informações  do Contabilista responsável pelos Dados e Informações deve ser informado!"),
        QStringLiteral("Informações do Responsável pelo Controle Interno deve ser informado!"),
    };
    // Each round confirms, expects the message for the first column still missing, then fills that
    // column. Entries 2 to 8 are people: i = 2 puts person 1 in slot 0, and i = 8 puts person 7 in
    // slot 6. The last round completes the row, so the confirmation after the loop must pass.
    for (int i = 0; i < esperadas.size(); ++i) {
        boxes.clear();
        form->BtnOk->click();
        ASSERT_EQ(boxes.count(), 1) << i;
        EXPECT_EQ(boxes.last().text, esperadas[i]);
        EXPECT_EQ(boxes.last().caption, QStringLiteral("Atenção"));
        EXPECT_EQ(boxes.last().icon, ui::Icon::Warning);
        EXPECT_TRUE(form->emEdicao());
        EXPECT_EQ(valor(QStringLiteral("select count(*) from Lumadex_CADASTRO")), QStringLiteral("0"));
        if (i == 0) digita(form->edSequencia, QStringLiteral("1"));
        else if (i == 1) digita(form->edEmpresa, QStringLiteral("5"));
        else {
            proximaPessoa = i - 1;
            form->btnPesq[std::size_t(i - 2)]->click();
        }
    }
    EXPECT_EQ(form->edNomes[0]->text(), QStringLiteral("PESSOA 1"));
    EXPECT_EQ(form->edComplementos[2]->text(), QStringLiteral("51993"));
    // The entity gave the accountant's registration.
    EXPECT_EQ(form->edComplementos[5]->text(), QStringLiteral("RS-012345/O"));

    boxes.clear();
    form->BtnOk->click();
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
    EXPECT_FALSE(form->emEdicao());
    // Different people in the first and last slots, 1 and 7, would show a code saved in the wrong
    // column.
    EXPECT_EQ(valor(QStringLiteral("select SEQUENCIA || ':' || EMPRESA || ':' || CODIF_RESPENTE || ':' || CODIF_CONTRINT "
                                   "|| ':' || CRC_CONTABILISTA from Lumadex_CADASTRO")),
              QStringLiteral("1:5:1:7:RS-012345/O"));
    EXPECT_EQ(form->gdCadastro->model()->rowCount(), 1);
    EXPECT_EQ(form->gdCadastro->model()->headerData(3, Qt::Horizontal).toString(),
              QStringLiteral("Nome do atual Titular Responsável pelo ente jurisdicionado"));
    // The grid shows the name belonging to the stored code 1, not the code.
    EXPECT_EQ(form->gdCadastro->model()->index(0, 3).data().toString(), QStringLiteral("PESSOA 1"));
}

TEST_F(CadastroTest, EntityCodeIsCheckedWhenLeft)
{
    form->BtnInserir->click();
    // There is no entity 99, so leaving the field opens the search; as that returns nothing, the
    // field and its column are cleared without a message. This comes before code 7, which ends the
    // insertion.
    digita(form->edEmpresa, QStringLiteral("99"));
    EXPECT_EQ(pesquisasEmpresa, 1);
    EXPECT_EQ(form->edEmpresa->text(), QString());
    EXPECT_TRUE(form->dataset()->field(u"EMPRESA").isNull());
    EXPECT_EQ(boxes.count(), 0);

    // Entity 7 does exist, so the refusal comes from its null TIPO.
    digita(form->edEmpresa, QStringLiteral("7"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("Atenção!"));
    EXPECT_EQ(boxes.last().text,
              QStringLiteral("Tipo da Entidade Não Definido!\rEntre no módulo contas, no menu \"Cadastro Auxiliares\" - "
                             "\"14-Entidades Contábeis\" - \"TIPO DE ENTIDADE\""));
    // The insertion was cancelled.
    EXPECT_FALSE(form->emEdicao());
    EXPECT_EQ(form->dataset()->recordCount(), 0);
}

TEST_F(CadastroTest, RefusedSaveStaysInEditModeWithoutHoldingATransaction)
{
    inst.exec(2024, QStringLiteral("INSERT INTO Lumadex_CADASTRO (SEQUENCIA, EMPRESA, CODIF_RESPENTE, CODIF_RESPENTE_EPOCA,"
                                   " CODIF_EMPRESA_PREST, CODIF_RESPEMP_PREST, CODIF_RESPGERADADOS, CODIF_CONTABILISTA,"
                                   " CODIF_CONTRINT) VALUES (1, 5, 1, 1, 1, 1, 1, 1, 1);"));
    // The form from SetUp was opened on the still empty table. It is destroyed first, then its
    // dataset is closed, so that the new form reads the table again and finds the row inserted
    // above.
    form.reset();
    cdsCadastroPAD(*modulo).close();
    form = std::make_unique<TFrmCadastro>(nullptr, &cdsCadastroPAD(*modulo));
    form->show();
    ASSERT_EQ(form->dataset()->recordCount(), 1);
    form->BtnInserir->click();
    digita(form->edSequencia, QStringLiteral("1"));
    digita(form->edEmpresa, QStringLiteral("5"));
    // proximaPessoa stays at 1, so person 1 fills all seven slots. What clashes with the stored
    // row is the pair of sequence and entity.
    for (int i = 0; i < 7; ++i) form->btnPesq[std::size_t(i)]->click();
    boxes.clear();
    form->BtnOk->click(); // the same entity and sequence again

    EXPECT_GE(boxes.count(), 1); // the database's refusal, through the error translator
    EXPECT_TRUE(form->emEdicao());
    // The user may take long to correct the row, and a transaction left open by the failed save
    // would last all that time.
    EXPECT_EQ(outrasTransacoes(), 0);
    EXPECT_EQ(valor(QStringLiteral("select count(*) from Lumadex_CADASTRO")), QStringLiteral("1"));

    // A new sequence makes the same row acceptable.
    digita(form->edSequencia, QStringLiteral("2"));
    boxes.clear();
    form->BtnOk->click();
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
    EXPECT_FALSE(form->emEdicao());
    // The joined string depends on row order, hence the order by.
    EXPECT_EQ(valor(QStringLiteral("select SEQUENCIA from Lumadex_CADASTRO order by 1")), QStringLiteral("1|2"));

    // Deleting asks first.
    boxes.script({ui::Button::Yes});
    // The answer is queued beforehand, because the box asks for it while the click is still being
    // handled.
    form->BtnExcluir->click();
    EXPECT_EQ(boxes.last().text, QStringLiteral("Deseja excluir Registro ?"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("Aviso"));
    // Two rows were stored, so one left means that Yes deleted a single row in the database, with
    // no click on BtnOk in between.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from Lumadex_CADASTRO")), QStringLiteral("1"));
}

} // namespace
