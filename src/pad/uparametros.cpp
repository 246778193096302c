/*
 * Builds the dialog that edits the parameter row and supplies the dataset behind it. The
 * constructor lays out the controls, has FormCreate read the row and put it in edit mode, and then
 * ties each input to its column with a binding. From there the dataset is the shared state:
 * confirming moves the inputs into it, checks them, posts and saves, while every way of cancelling
 * ends in reject, which throws the changes away. By default that dataset belongs to the PAD module
 * and outlives the dialog, so nothing half-edited may stay in it.
 */
#include "pad/uparametros.h"
#include "platform/ui/validators.h"

#include "pad/pesquisaspad.h"
#include "pad/tabelastrabalho.h"
#include "pad/udmpad.h"

#include "core/basedados.h"
#include "core/funcoes.h"
#include "platform/data/clientdataset.h"
#include "platform/data/fieldbinding.h"
#include "platform/data/provider.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Input turned to capitals as it is typed.
QLabel *vermelho(const QString &texto, QWidget *parent)
{
    auto *l = new QLabel(texto, parent);
    l->setStyleSheet(QStringLiteral("color: red;"));
    return l;
}

// Accepts exactly four ASCII digits: "2019" passes, "19" and "20a9" do not. The explicit range
// also refuses digits of other scripts, which QChar::isDigit would accept.
bool quatroDigitos(const QString &ano)
{
    if (ano.size() != 4) return false;
    for (QChar c : ano)
        if (c < u'0' || c > u'9') return false;
    return true;
}

} // namespace

data::ClientDataSet &cdsParamPAD(TdmPAD &modulo)
{
    return pad::datasetDoModulo(modulo, QStringLiteral("cdsParam"), QStringLiteral("select * from Lumadex_PARAM"),
                                QStringLiteral("Lumadex_PARAM"));
}

// Needs dmPAD to exist and throws instead of dereferencing null. A form created without a dataset
// gets here from its initializer list, so the exception leaves the constructor before any control
// is built.
data::ClientDataSet &cdsParamPAD()
{
    if (!dmPAD) throw std::logic_error("parameters: the PAD module does not exist");
    return cdsParamPAD(*dmPAD);
}

// A free function, so the text can be shown without a parameters form. The letters it explains are
// the two items of DBComboBox1.
void AjudaImportaArqAuxiliar()
{
    ExibeMensagem(QStringLiteral("Forma Antiga \"A\"\r\r(Buscar os arquivos anteriores e auxiliares do caminho dos "
                                 "arquivos auxiliares gravados.)\r\rForma Nova \"N\"\r\r(Gerar arquivos de acordo com a "
                                 "importação no banco de dados)"),
                  ui::MessageKind::Information);
}

// cds_ is borrowed, whether given or taken from the module: the form never deletes it, and it must
// outlive the form because reject and the bindings work on it.
TFrmParametros::TFrmParametros(QWidget *parent, data::ClientDataSet *cdsParam)
    : QDialog(parent), cds_(cdsParam ? cdsParam : &cdsParamPAD())
{
    setObjectName(QStringLiteral("FrmParametros"));
    setWindowTitle(QStringLiteral("PARÂMETROS"));
    setModal(true);

    auto *grade = new QGridLayout;
    // The next free grid row. Both lambdas below capture it by reference and advance it after
    // adding their row, so the row just added is linha - 1.
    int linha = 0;
    // The control is passed as a reference to the member pointer, so the lambda sets the member
    // itself. The combo is not editable, which limits the user to the listed letters.
    auto lista = [&](QComboBox *&c, const char *nome, const QStringList &itens, const QString &rotulo,
                     const QString &dica) {
        c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(nome));
        c->addItems(itens);
        c->setToolTip(dica);
        grade->addWidget(new QLabel(rotulo, this), linha, 0);
        grade->addWidget(c, linha, 1);
        ++linha;
    };
    // The red example beside the edit appears only when a text is given; the municipality row has
    // none.
    auto edicao = [&](QLineEdit *&e, const char *nome, const QString &rotulo, const QString &dica,
                      const QString &exemplo = QString()) {
        e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setToolTip(dica);
        grade->addWidget(new QLabel(rotulo, this), linha, 0);
        auto *h = new QHBoxLayout;
        h->addWidget(e);
        if (!exemplo.isEmpty()) h->addWidget(vermelho(exemplo, this));
        grade->addLayout(h, linha, 1);
        ++linha;
    };

    lista(CTA_DISPDBComboBox, "CTA_DISPDBComboBox", {QStringLiteral("R"), QStringLiteral("C")},
          QStringLiteral("Disponibilidade da conta, utilize (R) para conta reduzida ou C para Conta Completa"),
          QStringLiteral("Informe (R) para conta reduzida ou C para Conta Completa"));
    lista(CAD_RELAC_FICHADBComboBox, "CAD_RELAC_FICHADBComboBox", {QStringLiteral("S"), QStringLiteral("N")},
          QStringLiteral("Unidade orçamentária vinculada á ficha ? Utilize (S) para Sim ou (N) para Não"),
          QStringLiteral("Informe (S) para Sim ou (N) para Não"));
    edicao(edMascOrcamentaria, "edMascOrcamentaria", QStringLiteral("Máscara da rubrica da despesa"),
           QStringLiteral("Informe a máscata da rubrica da despesa, exemplo : 000"), QStringLiteral("Exemplo : 000"));
    edicao(LICANODBEdit, "LICANODBEdit", QStringLiteral("Ano da licitação para geração do LICITACON a partir de"),
           QStringLiteral("Informe o Ano da licitação para geração do LICITACON a partir de, Exemplo : 2019"),
           QStringLiteral("Exemplo : 2019"));
    edicao(MUNICIPIODBEdit, "MUNICIPIODBEdit", QStringLiteral("Nome do Município"),
           QStringLiteral("Informe o Nome do Município, Exemplo : CORDIVA"));
    // The edit is the validator's parent and deletes it. BtnOkClick still normalises the name,
    // because it also trims it and removes accents.
    MUNICIPIODBEdit->setValidator(new ui::Maiusculas(MUNICIPIODBEdit));
    lista(CONTRATO_PADDBComboBox, "CONTRATO_PADDBComboBox", {QStringLiteral("C"), QStringLiteral("N")},
          QStringLiteral("Gerar contrato por, utilize (C) para Código ou (N) para Número"),
          QStringLiteral("Informe (C) para Código ou (N) para Número"));
    lista(DBComboBox1, "DBComboBox1", {QStringLiteral("A"), QStringLiteral("N")},
          QStringLiteral("Arquivos auxiliares importação, utilize (A) forma antiga ou (N) para forma nova"),
          QStringLiteral("Informe (A) para importar os arquivos auxiliares da forma antiga ou (N) para importar os "
                         "arquivos auxiliares da forma nova."));
    SpeedButtonAjudaArqAux = new QToolButton(this);
    SpeedButtonAjudaArqAux->setObjectName(QStringLiteral("SpeedButtonAjudaArqAux"));
    SpeedButtonAjudaArqAux->setText(QStringLiteral("?"));
    // linha has already moved on, so linha - 1 puts the button beside DBComboBox1. Adding another
    // row before this line would move the button to that row.
    grade->addWidget(SpeedButtonAjudaArqAux, linha - 1, 2);

    auto *grupoPasta = new QGroupBox(
        QStringLiteral("SIAPC - Caminho padrão para todos os arquivos gerados (Máximo 255 Caracteres)"), this);
    auto *hPasta = new QHBoxLayout(grupoPasta);
    PATH_ARQUIVO_EXEC_UGDBEdit = new QLineEdit(grupoPasta);
    PATH_ARQUIVO_EXEC_UGDBEdit->setObjectName(QStringLiteral("PATH_ARQUIVO_EXEC_UGDBEdit"));
    PATH_ARQUIVO_EXEC_UGDBEdit->setToolTip(QStringLiteral("Defina o caminho padrão para arquivos do executivo por UG"));
#ifdef Q_OS_WIN
    // Folder names of this file system do not depend on case.
    PATH_ARQUIVO_EXEC_UGDBEdit->setValidator(new ui::Maiusculas(PATH_ARQUIVO_EXEC_UGDBEdit));
#endif
    btnAbrir = new QToolButton(grupoPasta);
    btnAbrir->setObjectName(QStringLiteral("btnAbrir"));
    btnAbrir->setText(QStringLiteral("..."));
    btnAbrir->setToolTip(QStringLiteral("Clique para definir o caminho padrão para arquivos do executivo por UG"));
    hPasta->addWidget(PATH_ARQUIVO_EXEC_UGDBEdit);
    hPasta->addWidget(btnAbrir);

    BtnOk = new QPushButton(QStringLiteral("&Confirmar"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    // Without this, QDialog would make a push button the default, and Enter in an edit would press
    // it and could save the row early.
    BtnOk->setAutoDefault(false);
    BtnCancel = new QPushButton(QStringLiteral("Cancela&r"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtnOk);
    botoes->addWidget(BtnCancel);

    auto *v = new QVBoxLayout(this);
    v->addLayout(grade);
    v->addWidget(grupoPasta);
    v->addLayout(botoes);

    connect(BtnOk, &QPushButton::clicked, this, &TFrmParametros::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmParametros::BtnCancelClick);
    connect(btnAbrir, &QToolButton::clicked, this, &TFrmParametros::btnAbrirClick);
    connect(SpeedButtonAjudaArqAux, &QToolButton::clicked, this, &TFrmParametros::SpeedButtonAjudaArqAuxClick);

    // Must come before the bindings, so that they are attached to an open row already in edit
    // mode.
    FormCreate();

    // Anything that is not a combo box is cast to QLineEdit unchecked, so only these two kinds may
    // be passed. The list built here is what commitaEdicoes walks and the destructor deletes.
    auto liga = [&](QWidget *w, const QString &campo) {
        data::FieldBinding *b = nullptr;
        if (auto *c = qobject_cast<QComboBox *>(w)) b = new data::FieldBinding(cds_, campo, c);
        else b = new data::FieldBinding(cds_, campo, static_cast<QLineEdit *>(w));
        setDataField(w, campo);
        bindings_ << b;
    };
    liga(CTA_DISPDBComboBox, QStringLiteral("CTA_DISP"));
    liga(CAD_RELAC_FICHADBComboBox, QStringLiteral("CAD_RELAC_FICHA"));
    liga(edMascOrcamentaria, QStringLiteral("RUBZEROS"));
    liga(LICANODBEdit, QStringLiteral("LICANO"));
    liga(MUNICIPIODBEdit, QStringLiteral("MUNICIPIO"));
    liga(CONTRATO_PADDBComboBox, QStringLiteral("CONTRATO_PAD"));
    liga(DBComboBox1, QStringLiteral("FORMA_IMPORTA_ARQAUX"));
    liga(PATH_ARQUIVO_EXEC_UGDBEdit, QStringLiteral("PATH_ARQUIVO_EXEC_UG"));
}

// This body runs before the QWidget base deletes the child controls, so the controls still exist
// while their bindings are being deleted.
TFrmParametros::~TFrmParametros()
{
    // The bindings go with their controls; none may write into the dataset afterwards.
    qDeleteAll(bindings_);
    bindings_.clear();
}

void TFrmParametros::FormCreate()
{
    // dm may be null, for instance when the caller supplies its own dataset; the connection is
    // then left alone.
    if (dm) dm->Conexao->Open();
    // Closing first forces a new read, even if another user of the shared dataset left it open
    // with older values.
    cds_->close();
    cds_->open();
    cds_->edit();
}

// Moves what is in the inputs to the dataset. It has to run before BtnOkClick reads LICANO, which
// is taken from the field and not from the edit.
void TFrmParametros::commitaEdicoes()
{
    for (data::FieldBinding *b : bindings_) b->commit();
}

// Does nothing when no folder chooser is installed; an empty answer from the chooser keeps the
// present path.
void TFrmParametros::btnAbrirClick()
{
    const auto &escolhe = pad::pesquisas().pasta;
    if (!escolhe) return;
    const QString pasta = escolhe(this, PATH_ARQUIVO_EXEC_UGDBEdit->text());
    if (pasta.isEmpty()) return;
    // A field can be written only in edit or insert state, and a row already being edited must not
    // be started again.
    if (cds_->state() != data::DataSetState::Edit && cds_->state() != data::DataSetState::Insert) cds_->edit();
    cds_->field(u"PATH_ARQUIVO_EXEC_UG").setAsString(pad::comSeparadorFinal(pasta));
}

void TFrmParametros::SpeedButtonAjudaArqAuxClick()
{
    AjudaImportaArqAuxiliar();
}

// Commits, checks, posts and saves in that order. Each failure returns without accept, so the
// dialog stays open with the row still in edit mode.
void TFrmParametros::BtnOkClick()
{
    data::ClientDataSet &ds = *cds_;
    commitaEdicoes();

    const QString licano = ds.field(u"LICANO").asString().trimmed();
    // An empty year is allowed. The check comes before post, so a refused year can be corrected in
    // the same edit.
    if (!licano.isEmpty() && !quatroDigitos(licano)) {
        ExibeMensagem(QStringLiteral("Informe o ano com 4 dígitos !"), ui::MessageKind::Information);
        return;
    }

    if (ds.state() == data::DataSetState::Edit || ds.state() == data::DataSetState::Insert) {
        const data::Field municipio = ds.field(u"MUNICIPIO");
        // A null name stays null instead of becoming an empty text; otherwise " cordiva " is
        // stored as "CORDIVA".
        if (!municipio.isNull()) municipio.setAsString(RemoveAcentos(municipio.asString().trimmed()).toUpper());
        ds.post();
    }

    // Any result other than 0 counts as a failed save.
    if (pad::gravaAlteracoes(ds, -1) != 0) {
        ExibeMensagem(QStringLiteral("Erro ao Gravar o Regitro!!!"), ui::MessageKind::Error);
        // The edited values stay on the form, ready for another try.
        ds.edit();
        return;
    }
    // Reached only after a successful save, so an accepted dialog means the row was stored.
    accept();
}

void TFrmParametros::BtnCancelClick()
{
    reject();
}

// The cancel button, Esc and the window's close button all meet here, so the discard is written
// once.
void TFrmParametros::reject()
{
    if (cds_->isActive()) {
        cds_->cancel();
        // cancel drops only the edit in progress. After a failed save the row has already been
        // posted, and without this call those values would remain as pending changes in the
        // dataset.
        cds_->cancelUpdates();
    }
    QDialog::reject();
}
