/*
 * Builds a modal list of entity groups and reloads it each time the dialog is shown. The
 * constructor only sets up the dataset, grid and buttons; the query runs from showEvent through
 * FormShow and AbrePesquisa. Confirming just accepts the dialog and leaves the dataset open, so
 * its current row is still there for the caller.
 */
#include "core/localizaempgrupo.h"

#include "core/funcoes.h"
#include "core/gradepesquisa.h"
#include "platform/data/clientdataset.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/provider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

TFLocalizaEmpGrupo::TFLocalizaEmpGrupo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FLocalizaEmpGrupo"));
    setWindowTitle(QStringLiteral("Entidades Contábeis Grupo"));
    resize(520, 380);

    cdsLocGrupo = new data::ClientDataSet(QStringLiteral("cdsLocGrupo"), this);
    cdsLocGrupo->addField(data::FieldDef::of(QStringLiteral("GRUPO"), data::FieldType::Integer, true));
    cdsLocGrupo->addField(data::FieldDef::string(QStringLiteral("DESCRICAO"), 80));
    cdsLocGrupo->setCommandText(QStringLiteral("select GRUPO, DESCRICAO  from TABEMPGRUPO\norder by GRUPO"));

    pnlTitulo = TituloPesquisa(QStringLiteral("   PESQUISA GRUPO DE ENTIDADES CONTÁBEIS"), this);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    setTag(DBGrid1, 99);
    modelo_ = new data::DataSetModel(cdsLocGrupo, this);
    ConfiguraGradePesquisa(DBGrid1, modelo_);
    // The button is created further down, which works because the lambda reads the member only
    // when a double click happens.
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { btnConfirmar->click(); });

    btnConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnConfirmar->setDefault(true);
    connect(btnConfirmar, &QPushButton::clicked, this, &QDialog::accept);
    btnCancelar = new QPushButton(QStringLiteral("Cancela&r"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    // Without this, Cancelar would become the default button while it has the focus, and Enter
    // would reject.
    btnCancelar->setAutoDefault(false);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnlTitulo);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(botoes);
}

TFLocalizaEmpGrupo::~TFLocalizaEmpGrupo()
{
    // The provider member is destroyed right after this body, but the dataset, a child object,
    // only later in the QObject destructor; closing here ends its use of the provider in time.
    cdsLocGrupo->close();
}

void TFLocalizaEmpGrupo::showEvent(QShowEvent *event)
{
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window; skipping them keeps the rows and the current row.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TFLocalizaEmpGrupo::FormShow()
{
    AbrePesquisa(cdsLocGrupo, dspLocGrupo, DBGrid1);
}
