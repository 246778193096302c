/*
 * Drives the entity, group and supplier search dialogs with clicks and keys against a database
 * filled for each test. A dialog hands back its choice in two parts: the result code says whether
 * something was chosen, and the current row of its dataset says what. The supplier dialog also
 * searches by name or by document number, checking and masking the document as the focus leaves
 * the edit. Message boxes are recorded, so the tests can count them and read their text.
 */
#include "core/basedados.h"
#include "core/localizaempgrupo.h"
#include "core/pesqfor.h"
#include "core/pesquisaempresa.h"
#include "platform/data/clientdataset.h"

#include "support/instalacao_teste.h"
#include "support/message_recorder.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The order matters: the database and its rows come first, then the data module. TearDown deletes
// the module while the installation still exists, because members are destroyed after it.
class Lookups : public ::testing::Test {
protected:
    void SetUp() override
    {
        inst.criaBanco(2024);
        // Entities and groups go in out of order so that the sorted lists prove something.
        // Suppliers 1 and 7 share a document, 3, 4 and 5 have none, and the doubled quote in
        // supplier 6 is SQL for a single one.
        inst.exec(2024, QStringLiteral(
            "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO) VALUES (3, 'CAMARA MUNICIPAL', 2);"
            "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO) VALUES (1, 'PREFEITURA MUNICIPAL', 1);"
            "INSERT INTO TABEMPRESA (EMPRESA, NOME, TIPO) VALUES (2, 'FUNDO DE PREVIDENCIA', 8);"
            "INSERT INTO TABEMPGRUPO (GRUPO, DESCRICAO) VALUES (20, 'CONSOLIDADO');"
            "INSERT INTO TABEMPGRUPO (GRUPO, DESCRICAO) VALUES (10, 'EXECUTIVO');"
            "INSERT INTO DESFOR (CODIF, NOME, INSMF) VALUES (1, 'JOAO DA SILVA', '111.444.777-35');"
            "INSERT INTO DESFOR (CODIF, NOME, INSMF) VALUES (2, 'JOAO PEREIRA', '222.333.444-05');"
            "INSERT INTO DESFOR (CODIF, NOME, INSMF) VALUES (3, 'MARIA SILVA JOAO', NULL);"
            "INSERT INTO DESFOR (CODIF, NOME, INSMF) VALUES (4, 'JOAO SILVEIRA', NULL);"
            "INSERT INTO DESFOR (CODIF, NOME, INSMF) VALUES (5, 'JOANA SILVA', NULL);"
            "INSERT INTO DESFOR (CODIF, NOME, INSMF) VALUES (6, 'O''BRIEN COMERCIO', '11.222.333/0001-81');"
            "INSERT INTO DESFOR (CODIF, NOME, INSMF) VALUES (7, 'JOAO SILVA', '111.444.777-35');"));
        dm = new Tdm;
    }
    void TearDown() override
    {
        delete dm;
        dm = nullptr;
    }
    // Focus and key handling depend on the window being active, so tests that type or check focus
    // call this first. It returns void because the ASSERT macros need that.
    static void ativa(QWidget *w)
    {
        w->show();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    // Reads by position, in the dataset's current order. A NULL comes out as an empty string.
    static QStringList coluna(data::ClientDataSet *ds, const QString &campo)
    {
        QStringList out;
        for (int i = 0; i < ds->recordCount(); ++i) out << ds->recordAt(i).field(campo).asString();
        return out;
    }
    static QStringList titulos(QTableView *grade)
    {
        QStringList out;
        for (int c = 0; c < grade->model()->columnCount(); ++c)
            out << grade->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // The events go to the viewport, whose coordinates visualRect uses. The single click comes
    // first because an item view takes a double click on a cell not pressed before as a plain
    // press.
    static void duploClique(QTableView *grade, int linha)
    {
        const QPoint p = grade->visualRect(grade->model()->index(linha, 0)).center();
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, p);
    }

    InstalacaoTeste inst;
    MessageRecorder boxes;
};

} // namespace

TEST_F(Lookups, EntityDialogReturnsTheRowChosenByOkOrDoubleClick)
{
    {
        TFrmPesquisaEmpresa f;
        f.show();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Pesquisa de Empresas"));
        EXPECT_EQ(titulos(f.gridpesquisa), QStringList({"ENTIDADE", "NOME"}));
        EXPECT_EQ(coluna(f.cdsLocEmpresa, "EMPRESA"), QStringList({"1", "2", "3"}));
        // Rows count from 0, so this is the second one, entity 2.
        f.gridpesquisa->selectRow(1);
        f.btnOk->click();
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(f.cdsLocEmpresa->field(u"EMPRESA").asInteger(), 2);
        EXPECT_EQ(f.cdsLocEmpresa->field(u"NOME").asString(), QStringLiteral("FUNDO DE PREVIDENCIA"));
    }
    {
        TFrmPesquisaEmpresa f;
        ativa(&f);
        duploClique(f.gridpesquisa, 2);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(f.cdsLocEmpresa->field(u"EMPRESA").asInteger(), 3);
    }
    {
        TFrmPesquisaEmpresa f;
        f.show();
        // A row is selected and still the result is Rejected: callers go by the result code, not
        // by the dataset's position.
        f.gridpesquisa->selectRow(2);
        f.btnVoltar->click();
        EXPECT_EQ(f.result(), QDialog::Rejected);
    }
}

TEST_F(Lookups, GroupDialogReturnsTheRowChosenByConfirmarOrDoubleClick)
{
    {
        TFLocalizaEmpGrupo f;
        ativa(&f);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Entidades Contábeis Grupo"));
        EXPECT_EQ(titulos(f.DBGrid1), QStringList({"GRUPO", "DESCRICAO"}));
        // Inserted as 20, 10 and listed by code, so row 1 in the double click below is group 20.
        EXPECT_EQ(coluna(f.cdsLocGrupo, "GRUPO"), QStringList({"10", "20"}));
        duploClique(f.DBGrid1, 1);
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(f.cdsLocGrupo->field(u"GRUPO").asInteger(), 20);
        EXPECT_EQ(f.cdsLocGrupo->field(u"DESCRICAO").asString(), QStringLiteral("CONSOLIDADO"));
    }
    {
        TFLocalizaEmpGrupo f;
        f.show();
        f.btnCancelar->click();
        EXPECT_EQ(f.result(), QDialog::Rejected);
    }
}

TEST_F(Lookups, SupplierNameSearchTakesTheFirstWordAsTheStartAndTheOthersAnywhere)
{
    TFrmpesqFor f;
    ativa(&f);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Pesquisa Fornecedor"));
    EXPECT_FALSE(f.btnIncluir->isVisible());
    EXPECT_TRUE(f.ednome->hasFocus());
    // The semicolon separates the words, and lower case is turned into capitals while typing.
    QTest::keyClicks(f.ednome, QStringLiteral("joao;silva"));
    EXPECT_EQ(f.ednome->text(), QStringLiteral("JOAO;SILVA"));
    QTest::keyClick(f.ednome, Qt::Key_Return);
    // The name must start with JOAO and contain SILVA. PEREIRA and SILVEIRA lack the second word,
    // while MARIA SILVA JOAO and JOANA SILVA do not start with the first.
    EXPECT_EQ(coluna(f.QueryFor, "NOME"), QStringList({"JOAO DA SILVA", "JOAO SILVA"}));
    EXPECT_TRUE(f.DBGrid1->hasFocus());
    EXPECT_EQ(titulos(f.DBGrid1), QStringList({"Código", "Nome", "CNPJ/CPF"}));

    // A quote in the name is searched for, not read as SQL.
    f.ednome->setText(QStringLiteral("O'BRIEN"));
    f.btnProcurarClick();
    EXPECT_EQ(coluna(f.QueryFor, "CODIF"), QStringList({"6"}));
    EXPECT_EQ(boxes.count(), 0);

    // Both edits blank: every supplier.
    f.ednome->clear();
    f.btnProcurarClick();
    EXPECT_EQ(f.QueryFor->recordCount(), 7);

    // A title click sorts by that column; Enter in the grid confirms the current row.
    f.DBGrid1->horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(f.QueryFor->recNo(), 1);
    // The three suppliers without a document sort ahead of the others.
    EXPECT_EQ(coluna(f.QueryFor, "INSMF").mid(0, 3), QStringList({"", "", ""}));
    // After the three blanks come 11.222..., 111.444... twice and 222.333..., so row 6 is the last
    // supplier.
    f.DBGrid1->selectRow(6);
    QTest::keyClick(f.DBGrid1, Qt::Key_Return);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.QueryFor->field(u"INSMF").asString(), QStringLiteral("222.333.444-05"));
}

TEST_F(Lookups, SupplierDocumentIsMaskedOnLeavingAndSearchedAsStored)
{
    TFrmpesqFor f;
    ativa(&f);
    f.EDTCNPJ->setFocus();
    QTest::keyClicks(f.EDTCNPJ, QStringLiteral("111.a444 77735")); // only the digits are taken
    EXPECT_EQ(f.EDTCNPJ->text(), QStringLiteral("11144477735"));
    // Eleven digits get the CPF mask when the focus leaves. Coming back strips it again, so the
    // user edits bare digits.
    f.ednome->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(f.EDTCNPJ->text(), QStringLiteral("111.444.777-35"));
    f.EDTCNPJ->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(f.EDTCNPJ->text(), QStringLiteral("11144477735"));
    QTest::keyClick(f.EDTCNPJ, Qt::Key_Return);
    EXPECT_EQ(f.EDTCNPJ->text(), QStringLiteral("111.444.777-35"));
    // The column holds masked text, so the search finds these two only if it uses the masked form.
    EXPECT_EQ(coluna(f.QueryFor, "CODIF"), QStringList({"1", "7"}));

    f.EDTCNPJ->setFocus(Qt::TabFocusReason);
    f.EDTCNPJ->setText(QStringLiteral("11222333000181"));
    QTest::keyClick(f.EDTCNPJ, Qt::Key_Return);
    // Fourteen digits get the CNPJ mask instead: 2, 3, 3, 4 and 2 digits.
    EXPECT_EQ(f.EDTCNPJ->text(), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(coluna(f.QueryFor, "CODIF"), QStringList({"6"}));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(Lookups, SupplierDocumentThatFailsItsCheckKeepsTheFocusAndSearchesNothing)
{
    struct Caso {
        const char *digitos;
        const char *mensagem;
    };
    // The first two differ from valid numbers only in the last check digit: 82 for 81 and 34 for
    // 35.
    const Caso casos[] = {
        {"11222333000182", "CNPJ Inválido !!!"},
        {"11144477734", "CPF Inválido !!!"},
        {"12345", "CPF Inválido !!!"}, // too short for a CPF: refused the same way
    };
    for (const Caso &c : casos) {
        // A new dialog for each case, so its query starts closed and isActive shows whether a
        // search ran.
        TFrmpesqFor f;
        ativa(&f);
        boxes.clear();
        f.EDTCNPJ->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(f.EDTCNPJ, QString::fromLatin1(c.digitos));
        QTest::keyClick(f.EDTCNPJ, Qt::Key_Return);
        // Lets queued events run before the checks, so a focus change that was posted has taken
        // effect.
        QApplication::processEvents();
        ASSERT_EQ(boxes.count(), 1) << c.digitos;
        EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(boxes.last().caption, QStringLiteral("Atenção"));
        EXPECT_EQ(boxes.last().icon, ui::Icon::Error);
        EXPECT_TRUE(f.EDTCNPJ->hasFocus()) << c.digitos;
        // The refused number stays as typed, unmasked, ready to be corrected.
        EXPECT_EQ(f.EDTCNPJ->text(), QString::fromLatin1(c.digitos));
        EXPECT_FALSE(f.QueryFor->isActive()) << c.digitos;

        // Clicking the search button is stopped the same way.
        QTest::mouseClick(f.btnProcurar, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(boxes.count(), 2);
        EXPECT_TRUE(f.EDTCNPJ->hasFocus());
        EXPECT_FALSE(f.QueryFor->isActive());

        // Cancelling is still possible, without a further message.
        QTest::mouseClick(f.btnCancelar, Qt::LeftButton);
        EXPECT_EQ(f.result(), QDialog::Rejected);
        // Still two: leaving the edit for the cancel button does not raise the message again.
        EXPECT_EQ(boxes.count(), 2);
    }
}
