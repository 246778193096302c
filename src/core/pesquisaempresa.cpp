/*
 * Lists the entities in a modal grid and lets the user pick one. The constructor prepares the
 * dataset, grid and buttons without fetching; each show by the program reloads the rows through
 * AbrePesquisa. Ok and a double click both accept the dialog, and the dataset stays open so that
 * the chosen row can be read from cdsLocEmpresa until the dialog is destroyed.
 */
#include "core/pesquisaempresa.h"

#include "core/funcoes.h"
#include "core/gradepesquisa.h"
#include "platform/data/clientdataset.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/provider.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

// CustomizeWindowHint drops the default window decorations and only the title is asked for again,
// so the user leaves through the buttons or the keyboard rather than a close box.
TFrmPesquisaEmpresa::TFrmPesquisaEmpresa(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FrmPesquisaEmpresa"));
    setWindowTitle(QStringLiteral("Pesquisa de Empresas"));
    resize(520, 380);

    cdsLocEmpresa = new data::ClientDataSet(QStringLiteral("cdsLocEmpresa"), this);
    data::FieldDef empresa = data::FieldDef::of(QStringLiteral("EMPRESA"), data::FieldType::Integer, true);
    empresa.displayLabel = QStringLiteral("ENTIDADE");
    cdsLocEmpresa->addField(empresa);
    cdsLocEmpresa->addField(data::FieldDef::string(QStringLiteral("NOME"), 80, true));
    cdsLocEmpresa->addField(data::FieldDef::of(QStringLiteral("CODMUNTCE"), data::FieldType::Integer));
    cdsLocEmpresa->setCommandText(QStringLiteral("SELECT E.EMPRESA, E.NOME, E.CODMUNTCE\nFROM TABEMPRESA E\nORDER BY E.EMPRESA"));

    gridpesquisa = new QTableView(this);
    gridpesquisa->setObjectName(QStringLiteral("gridpesquisa"));
    setTag(gridpesquisa, 99);
    modelo_ = new data::DataSetModel(cdsLocEmpresa, this);
    // CODMUNTCE is left out of the grid but still fetched, so it can be read from the current row.
    modelo_->setColumns({QStringLiteral("EMPRESA"), QStringLiteral("NOME")});
    ConfiguraGradePesquisa(gridpesquisa, modelo_);
    // Goes through btnOk, which is created below but read only on the double click, so both ways
    // of choosing share one path.
    connect(gridpesquisa, &QTableView::doubleClicked, this, [this] { btnOk->click(); });

    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    btnVoltar = new QPushButton(QStringLiteral("&Voltar"), this);
    btnVoltar->setObjectName(QStringLiteral("btnVoltar"));
    // Keeps btnOk as the default button even when btnVoltar has the focus.
    btnVoltar->setAutoDefault(false);
    connect(btnVoltar, &QPushButton::clicked, this, &QDialog::reject);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnOk);
    botoes->addWidget(btnVoltar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gridpesquisa, 1);
    layout->addLayout(botoes);
}

TFrmPesquisaEmpresa::~TFrmPesquisaEmpresa()
{
    // Must happen while dspLocEmpresa still exists: members go before the child objects, and the
    // dataset is a child.
    cdsLocEmpresa->close();
}

void TFrmPesquisaEmpresa::showEvent(QShowEvent *event)
{
    // A restore by the window system is spontaneous and does not reload, so the selected row is
    // kept.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TFrmPesquisaEmpresa::FormShow()
{
    AbrePesquisa(cdsLocEmpresa, dspLocEmpresa, gridpesquisa);
}
