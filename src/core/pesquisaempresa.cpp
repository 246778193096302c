#include "core/pesquisaempresa.h"

#include "core/basedados.h"
#include "core/funcoes.h"
#include "platform/data/clientdataset.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/provider.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

void ConfiguraGradePesquisa(QTableView *grade, data::DataSetModel *modelo)
{
    modelo->setReadOnly(true);
    grade->setModel(modelo);
    modelo->attachSelection(grade->selectionModel());
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setAlternatingRowColors(true);
    grade->verticalHeader()->hide();
    grade->horizontalHeader()->setStretchLastSection(true);
    // Record 1 (odd) on the first row, record 2 (even) on the alternate one.
    QPalette pal = grade->palette();
    pal.setColor(QPalette::Base, QColor(0xE6, 0xEF, 0xEF));
    pal.setColor(QPalette::AlternateBase, QColor(0xEF, 0xF7, 0xF7));
    pal.setColor(QPalette::Text, Qt::black);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::Highlight, QColor(0x9C, 0xDE, 0xF7));
        pal.setColor(g, QPalette::HighlightedText, Qt::black);
    }
    grade->setPalette(pal);
}

std::unique_ptr<data::Provider> ProvedorConexao()
{
    return std::make_unique<data::Provider>(dm->Conexao->database());
}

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
    modelo_->setColumns({QStringLiteral("EMPRESA"), QStringLiteral("NOME")});
    ConfiguraGradePesquisa(gridpesquisa, modelo_);
    connect(gridpesquisa, &QTableView::doubleClicked, this, [this] { btnOk->click(); });

    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    btnVoltar = new QPushButton(QStringLiteral("&Voltar"), this);
    btnVoltar->setObjectName(QStringLiteral("btnVoltar"));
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
    cdsLocEmpresa->close();
}

void TFrmPesquisaEmpresa::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TFrmPesquisaEmpresa::FormShow()
{
    cdsLocEmpresa->close();
    dspLocEmpresa = ProvedorConexao();
    cdsLocEmpresa->setProvider(dspLocEmpresa.get());
    cdsLocEmpresa->open();
    gridpesquisa->setFocus();
}
