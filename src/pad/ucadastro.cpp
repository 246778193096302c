/*
 * Edits the rows of Lumadex_CADASTRO in a modal form and shows names beside the stored codes.
 * cdsCadastroPAD() prepares the module's dataset once with calculated display columns, and
 * recarregaPesquisasCadastro() loads entities and people into memory, where the calculation looks
 * the codes up. The form binds its editors to the dataset and switches between browsing and
 * editing, while the list in pessoas() drives the layout, bindings, required fields and pick
 * buttons. Confirming posts the row and applies it in one transaction; cancelling or leaving drops
 * what is pending, because the dataset can outlive the form.
 */
#include "pad/ucadastro.h"

#include "pad/gradepad.h"
#include "pad/pesquisaspad.h"
#include "pad/tabelastrabalho.h"
#include "pad/udmpad.h"

#include "core/basedados.h"
#include "core/funcoes.h"
#include "core/trataerrobanco.h"
#include "platform/data/clientdataset.h"
#include "platform/data/fieldbinding.h"
#include "platform/data/provider.h"
#include "platform/fb/database.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// What stands beside a person's name: nothing, a position or telephone calculated from the
// person's record, or the CRC, which is a column of the register itself and can therefore be
// typed.
enum class Complemento { Nenhum, Cargo, Telefone, Crc };

// One person slot of the form. campoComp and rotuloComp are null together, exactly when comp is
// Nenhum.
struct Pessoa {
    const char *codif;      // the person's column of the register
    const char *campoNome;  // display column of the name
    const char *campoComp;  // display column of the position or telephone (or the CRC column)
    Complemento comp;
    const char *rotuloNome;
    const char *rotuloComp;
    const char *mensagem;   // what "&Confirmar" says when the person is missing
};

const std::array<Pessoa, 7> &pessoas()
{
    // The position in this list is part of the form's logic. edNomes, edComplementos and btnPesq
    // share the index; 5 is the accountant, whose name edEmpresaExit() fills in, and 6 is the
    // last, after which btnPesqClick() moves on to the notes. Adding or reordering a person means
    // changing those places too, as well as the loop that connects the seven buttons.
    static const std::array<Pessoa, 7> p{{
        {"CODIF_RESPENTE", "NOME_RESPENTE", "CARGO_RESPENTE", Complemento::Cargo,
         "Nome do atual Titular Responsável pelo ente jurisdicionado", "Cargo",
         "Informações do atual Titular Responsável pelo ente jurisdicionado deve ser informado!"},
        {"CODIF_RESPENTE_EPOCA", "NOME_RESPENTE_EPOCA", "CARGO_RESPENTE_EPOCA", Complemento::Cargo,
         "Nome do Titular Responsável pelo ente jurisdicionado na época das Informações", "Cargo",
         "Informações do Titular Responsável pelo ente jurisdicionado na época das Informações deve ser informado!"},
        {"CODIF_EMPRESA_PREST", "NOME_EMPRESA_PREST", "TELEF_EMPRESA_PREST", Complemento::Telefone,
         "Nome da Empresa Prestadora do Serviço de Informática", "Telefone",
         "Informações da Empresa Prestadora do Serviço de Informática deve ser informado!"},
        {"CODIF_RESPEMP_PREST", "NOME_RESPEMP_PREST", nullptr, Complemento::Nenhum,
         "Responsável pela Empresa Prestadora do Serviço de Informática", nullptr,
         "Responsável pela Empresa Prestadora do Serviço de Informática  deve ser informado!"},
        {"CODIF_RESPGERADADOS", "NOME_RESPGERADADOS", "CARGO_RESPGERADADOS", Complemento::Cargo,
         "Nome do Responsável pela geração dos Dados e Informações", "Cargo",
         "Informações  do Responsável pela geração dos Dados e Informações deve ser informado!"},
        {"CODIF_CONTABILISTA", "NOME_CONTABILISTA", "CRC_CONTABILISTA", Complemento::Crc,
         "Nome do Contabilista responsável pelos Dados e Informações ", "CRC",
         "Informações  do Contabilista responsável pelos Dados e Informações deve ser informado!"},
        {"CODIF_CONTRINT", "NOME_CONTRINT", "CARGO_CONTRINT", Complemento::Cargo,
         "Nome do Responsável pelo Controle Interno", "Cargo",
         "Informações do Responsável pelo Controle Interno deve ser informado!"},
    }};
    return p;
}

// The labels and messages contain accents, so the literals must be decoded as UTF-8.
QString s(const char *t) { return QString::fromUtf8(t); }

// The entity and person sets behind the display columns, kept beside the dataset.
class PesquisasCadastro : public QObject {
public:
    struct Dados {
        QString nome, cargo, telef, crc;
    };
    explicit PesquisasCadastro(QObject *owner) : QObject(owner) { setObjectName(QStringLiteral("PesquisasCadastro")); }

    void carrega(fb::Database &db)
    {
        // Both sets are built in local tables and moved into place only after the commit, so a
        // failure halfway leaves the former sets whole.
        QHash<qint64, QString> e;
        QHash<qint64, Dados> p;
        fb::TransactionOptions o;
        o.readOnly = true;
        fb::Transaction tx(db, o);
        {
            fb::Statement st(tx);
            st.prepare(QStringLiteral("select empresa, nome from tabempresa"));
            st.execute();
            while (st.fetch()) e.insert(st.asInt64(0), st.asString(1));
        }
        {
            fb::Statement st(tx);
            // The column order matters: positions 1 to 4 fill Dados in the order nome, cargo,
            // telef, crc.
            st.prepare(QStringLiteral("select codif, nome, cargo, telef, crcinsc from desfor"));
            st.execute();
            while (st.fetch()) p.insert(st.asInt64(0), {st.asString(1), st.asString(2), st.asString(3), st.asString(4)});
        }
        tx.commit();
        empresas = std::move(e);
        pessoas = std::move(p);
    }

    // Entity names by entity code, and below them the people by codif. Both are empty until
    // carrega() has run, and the display columns then find no names.
    QHash<qint64, QString> empresas;
    QHash<qint64, Dados> pessoas;
};

// Null means that cdsCadastroPAD() has not prepared this dataset, so the child doubles as the mark
// that the set-up is done.
PesquisasCadastro *pesquisasDe(data::ClientDataSet &ds)
{
    return ds.findChild<PesquisasCadastro *>(QStringLiteral("PesquisasCadastro"), Qt::FindDirectChildrenOnly);
}

void calculaNomes(data::ClientDataSet &ds)
{
    PesquisasCadastro *p = pesquisasDe(ds);
    if (!p) return;
    // A column that does not exist and one that is null both give no code, and the display columns
    // that depend on it are then not written.
    auto codigo = [&](const char *campo) -> std::optional<qint64> {
        const data::Field f = ds.findField(s(campo));
        if (!f.isValid() || f.isNull()) return std::nullopt;
        return f.asLargeInt();
    };
    // value() yields an empty name for an unknown entity, whereas an unknown person below is
    // skipped and the columns are not written.
    if (const auto e = codigo("EMPRESA")) ds.field(u"NOME_EMPRESA").setAsString(p->empresas.value(*e));
    for (const Pessoa &pessoa : pessoas()) {
        const auto c = codigo(pessoa.codif);
        if (!c) continue;
        const auto it = p->pessoas.constFind(*c);
        if (it == p->pessoas.cend()) continue;
        ds.field(s(pessoa.campoNome)).setAsString(it->nome);
        // Only position and telephone are copied. The CRC is left out because CRC_CONTABILISTA is
        // stored in the register, and the calculation must not overwrite what was typed or taken
        // from the entity.
        if (pessoa.comp == Complemento::Cargo) ds.field(s(pessoa.campoComp)).setAsString(it->cargo);
        if (pessoa.comp == Complemento::Telefone) ds.field(s(pessoa.campoComp)).setAsString(it->telef);
    }
}

// The limit of nine digits keeps toInt() from overflowing: 999999999 fits an int, while 9999999999
// does not. Only the characters 0 to 9 pass, not the digits of other scripts that QChar::isDigit()
// accepts.
bool soDigitos(const QString &t)
{
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (c < u'0' || c > u'9') return false;
    return t.size() <= 9;
}

} // namespace

data::ClientDataSet &cdsCadastroPAD(TdmPAD &modulo)
{
    data::ClientDataSet &ds = pad::datasetDoModulo(modulo, QStringLiteral("cdsCadastro"),
                                              QStringLiteral("select * from Lumadex_CADASTRO order by EMPRESA, SEQUENCIA"),
                                              QStringLiteral("Lumadex_CADASTRO"));
    // The set-up runs once per dataset; later calls find the child and return the dataset as it
    // is, open or closed.
    if (!pesquisasDe(ds)) {
        new PesquisasCadastro(&ds);
        // Closed before the calculated columns are added, so that the next opening includes them.
        ds.close();
        auto calculado = [&](const char *nome, int tamanho) {
            data::FieldDef d = data::FieldDef::string(s(nome), tamanho);
            d.kind = data::FieldKind::Calculated;
            ds.addField(d);
        };
        calculado("NOME_EMPRESA", 80);
        for (const Pessoa &p : pessoas()) {
            calculado(p.campoNome, 50);
            // A person with Crc gets no calculated column here, because that column already comes
            // with the selection.
            if (p.comp == Complemento::Cargo) calculado(p.campoComp, 40);
            if (p.comp == Complemento::Telefone) calculado(p.campoComp, 15);
        }
        ds.onCalcFields = [](data::ClientDataSet &d) {
            // The names are written only while the dataset reports the CalcFields state; in
            // another state the handler does nothing.
            if (d.state() == data::DataSetState::CalcFields) calculaNomes(d);
        };
        // Only reports the error and leaves the action at the value it came with. The form decides
        // from the error count of applyUpdates() whether the row stays pending or is dropped.
        ds.onReconcileError = [](data::ClientDataSet &, data::ReconcileError &e, data::ReconcileAction &) {
            TrataErroBanco(e.message());
        };
    }
    return ds;
}

data::ClientDataSet &cdsCadastroPAD()
{
    if (!dmPAD) throw std::logic_error("registration: the PAD module does not exist");
    return cdsCadastroPAD(*dmPAD);
}

void recarregaPesquisasCadastro(data::ClientDataSet &cdsCadastro)
{
    // Needs an open connection, which FormShow() sees to first. A dataset that cdsCadastroPAD()
    // did not prepare has no lookup child and is left alone.
    if (PesquisasCadastro *p = pesquisasDe(cdsCadastro)) p->carrega(cdsCadastro.provider()->database());
}

// ---- the form --------------------------------------------------------------------------------------

TFrmCadastro::TFrmCadastro(QWidget *parent, data::ClientDataSet *cdsCadastro)
    : QDialog(parent), cds_(cdsCadastro ? cdsCadastro : &cdsCadastroPAD())
{
    setObjectName(QStringLiteral("FrmCadastro"));
    setWindowTitle(QStringLiteral("   Cadastro de Arquivos Suplementares"));
    setModal(true);

    pgCadastro = new QTabWidget(this);
    pgCadastro->setObjectName(QStringLiteral("pgCadastro"));
    auto *aba = new QWidget(pgCadastro);
    aba->setObjectName(QStringLiteral("tsCadastro"));
    pgCadastro->addTab(aba, QStringLiteral("CADASTRO.TXT"));

    auto *grade = new QGridLayout;
    int linha = 0;
    auto edicao = [&](const char *nome, QWidget *pai) {
        auto *e = new QLineEdit(pai);
        e->setObjectName(s(nome));
        return e;
    };
    auto botao = [&](const char *nome, const QString &texto, int marca) {
        auto *b = new QPushButton(texto, aba);
        b->setObjectName(s(nome));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an editor
        // would then press one of them.
        b->setAutoDefault(false);
        setButtonKind(b, ButtonKind::RaizeBitmap);
        setTag(b, marca);
        return b;
    };

    edEmpresa = edicao("edEmpresa", aba);
    edNomeEmpresa = edicao("edNomeEmpresa", aba);
    edNomeEmpresa->setReadOnly(true);
    btnEntidade = botao("btnEntidade", QStringLiteral("..."), 55);
    grade->addWidget(new QLabel(QStringLiteral("Entidade"), aba), linha, 0);
    grade->addWidget(edEmpresa, linha, 1);
    grade->addWidget(edNomeEmpresa, linha, 2);
    grade->addWidget(btnEntidade, linha, 4);
    ++linha;
    edSequencia = edicao("edSequencia", aba);
    // The nine digits match the limit in soDigitos(), so whatever can be typed fits an int. Empty
    // text passes here and is caught by BtnOkClick().
    for (QLineEdit *e : {edEmpresa, edSequencia})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), e));
    grade->addWidget(new QLabel(QStringLiteral("Sequência"), aba), linha, 0);
    grade->addWidget(edSequencia, linha, 1);
    ++linha;

    for (std::size_t i = 0; i < pessoas().size(); ++i) {
        const Pessoa &p = pessoas()[i];
        edNomes[i] = edicao(p.campoNome, aba);
        // Replaces the name that edicao() has just given: "NOME_RESPENTE" becomes
        // "edNOME_RESPENTE".
        edNomes[i]->setObjectName(QStringLiteral("ed") + s(p.campoNome));
        edNomes[i]->setReadOnly(true);
        grade->addWidget(new QLabel(s(p.rotuloNome), aba), linha, 0, 1, 2);
        grade->addWidget(edNomes[i], linha, 2);
        // Without a complement the slot in edComplementos is not assigned. The binding loop tests
        // it for null, so the array has to start out null.
        if (p.campoComp) {
            edComplementos[i] = edicao(p.campoComp, aba);
            edComplementos[i]->setObjectName(QStringLiteral("ed") + s(p.campoComp));
            // Only the CRC can be typed; the other complements are calculated from the person
            // picked.
            edComplementos[i]->setReadOnly(p.comp != Complemento::Crc);
            edComplementos[i]->setPlaceholderText(s(p.rotuloComp));
            edComplementos[i]->setToolTip(s(p.rotuloComp));
            grade->addWidget(edComplementos[i], linha, 3);
        }
        // The names count from 1 while the index counts from 0, so index 0 is "btnPesq1" and index
        // 6 is "btnPesq7".
        const QByteArray nome = "btnPesq" + QByteArray::number(int(i) + 1);
        btnPesq[i] = botao(nome.constData(), QStringLiteral("..."), 55);
        grade->addWidget(btnPesq[i], linha, 4);
        ++linha;
    }

    edObs30 = edicao("edObs30", aba);
    grade->addWidget(new QLabel(QStringLiteral("Observação(Tamanho limitado  a 30 caracteres). Se a Obs tiver mais de 30 "
                                               "caracteres, utilizar o campo OBSERVAÇÃO, logo abaixo."),
                                aba),
                     linha++, 0, 1, 5);
    grade->addWidget(edObs30, linha++, 0, 1, 5);
    mmObs = new QPlainTextEdit(aba);
    mmObs->setObjectName(QStringLiteral("mmObs"));
    mmObs->setMaximumHeight(70);
    grade->addWidget(new QLabel(QStringLiteral("Observação:"), aba), linha++, 0, 1, 5);
    grade->addWidget(mmObs, linha++, 0, 1, 5);

    gdCadastro = new QTableView(aba);
    gdCadastro->setObjectName(QStringLiteral("gdCadastro"));

    BtnInserir = botao("BtnInserir", QStringLiteral("&Inserir"), 0);
    BtnAlterar = botao("BtnAlterar", QStringLiteral("&Alterar"), 0);
    BtnExcluir = botao("BtnExcluir", QStringLiteral("&Excluir"), 0);
    BtnOk = botao("BtnOk", QStringLiteral("&Confirmar"), 55);
    BtnCancel = botao("BtnCancel", QStringLiteral("Cancela&r"), 55);
    BtnSair = botao("BtnSair", QStringLiteral("Sair (Esc)"), 3);
    auto *barra = new QHBoxLayout;
    for (QPushButton *b : {BtnInserir, BtnAlterar, BtnExcluir, BtnOk, BtnCancel, BtnSair}) barra->addWidget(b);
    barra->addStretch();

    auto *v = new QVBoxLayout(aba);
    v->addLayout(grade);
    v->addWidget(gdCadastro, 1);
    v->addLayout(barra);
    auto *principal = new QVBoxLayout(this);
    principal->addWidget(pgCadastro);
    resize(980, 720);

    // Bindings: the register's columns, and the display columns shown read-only.
    auto liga = [&](QWidget *w, const QString &campo) {
        data::FieldBinding *b = nullptr;
        // Whatever is not a QLineEdit is taken for a QPlainTextEdit without a check, so another
        // kind of widget needs a branch of its own here. The bindings are collected for the later
        // commit and refresh calls and are deleted in the destructor.
        if (auto *e = qobject_cast<QLineEdit *>(w)) b = new data::FieldBinding(cds_, campo, e);
        else b = new data::FieldBinding(cds_, campo, static_cast<QPlainTextEdit *>(w));
        setDataField(w, campo);
        bindings_ << b;
    };
    liga(edEmpresa, QStringLiteral("EMPRESA"));
    liga(edNomeEmpresa, QStringLiteral("NOME_EMPRESA"));
    liga(edSequencia, QStringLiteral("SEQUENCIA"));
    for (std::size_t i = 0; i < pessoas().size(); ++i) {
        liga(edNomes[i], s(pessoas()[i].campoNome));
        if (edComplementos[i]) liga(edComplementos[i], s(pessoas()[i].campoComp));
    }
    liga(edObs30, QStringLiteral("OBS30"));
    liga(mmObs, QStringLiteral("OBS"));

    // campos and titulos run in parallel, so a column added to one needs its title at the same
    // position in the other.
    QStringList campos{QStringLiteral("SEQUENCIA"), QStringLiteral("EMPRESA"), QStringLiteral("NOME_EMPRESA")};
    QStringList titulos{QStringLiteral("Sequência"), QStringLiteral("Entidade"), QStringLiteral("Nome")};
    for (const Pessoa &p : pessoas()) {
        campos << s(p.campoNome);
        titulos << s(p.rotuloNome);
        if (p.campoComp) {
            campos << s(p.campoComp);
            titulos << s(p.rotuloComp);
        }
    }
    grade_ = new pad::GradePAD(cds_, campos, titulos, false, this);
    grade_->instala(gdCadastro);

    connect(BtnInserir, &QPushButton::clicked, this, &TFrmCadastro::BtnInserirClick);
    connect(BtnAlterar, &QPushButton::clicked, this, &TFrmCadastro::BtnAlterarClick);
    connect(BtnExcluir, &QPushButton::clicked, this, &TFrmCadastro::BtnExcluirClick);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmCadastro::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmCadastro::BtnCancelClick);
    connect(BtnSair, &QPushButton::clicked, this, &TFrmCadastro::BtnSairClick);
    connect(btnEntidade, &QPushButton::clicked, this, &TFrmCadastro::btnEntidadeClick);
    // The index is captured by value, because the loop variable is gone by the time a button is
    // clicked.
    for (int i = 0; i < 7; ++i) connect(btnPesq[std::size_t(i)], &QPushButton::clicked, this, [this, i] { btnPesqClick(i); });
    // After the binding has written the code to its field.
    connect(edEmpresa, &QLineEdit::editingFinished, this, &TFrmCadastro::edEmpresaExit);
}

TFrmCadastro::~TFrmCadastro()
{
    // The bindings and the grid helper go first, while the widgets they work on still exist; the
    // base class destroys those after this body.
    qDeleteAll(bindings_);
    bindings_.clear();
    delete grade_;
    grade_ = nullptr;
}

void TFrmCadastro::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog gets a show event each time it is shown again, but the loading is to happen only at
    // the first one.
    if (!mostrado_) {
        mostrado_ = true;
        FormShow();
    }
}

void TFrmCadastro::FormShow()
{
    modoNavegacao();
    if (dm) dm->Conexao->Open();
    // The order matters: the connection is opened before the lookups are read, and the lookups are
    // loaded before the dataset opens, so the names are at hand when the calculated columns are
    // filled. A dataset that is already open is not reopened.
    recarregaPesquisasCadastro(*cds_);
    if (!cds_->isActive()) cds_->open();
    for (data::FieldBinding *b : bindings_) b->refresh();
}

bool TFrmCadastro::editando() const
{
    // This is the state of the dataset, whereas emEdicao_ is the mode of the form. The two differ
    // for a moment, for example between modoEdicao() and append().
    return cds_->state() == data::DataSetState::Edit || cds_->state() == data::DataSetState::Insert;
}

void TFrmCadastro::modoNavegacao()
{
    DesabilitaEdicao(this);
    // Switched on explicitly, since modoEdicao() has turned it off.
    gdCadastro->setEnabled(true);
    emEdicao_ = false;
}

void TFrmCadastro::modoEdicao()
{
    HabilitaEdicao(this);
    // Moving to another row of the grid would post the row being edited.
    gdCadastro->setEnabled(false);
    emEdicao_ = true;
}

void TFrmCadastro::commitaEdicoes()
{
    // Text in an editor that has not lost the focus may not have reached its field yet and would
    // be missing from the checks and the post.
    for (data::FieldBinding *b : bindings_) b->commit();
}

void TFrmCadastro::reabre()
{
    // Reads the rows from the database again. Callers apply or cancel pending changes first.
    cds_->close();
    cds_->open();
}

void TFrmCadastro::BtnInserirClick()
{
    // Must come before modoEdicao(), because FormShow() also puts the form back into browsing
    // mode.
    if (!cds_->isActive()) FormShow();
    modoEdicao();
    cds_->append();
    edEmpresa->setFocus();
}

void TFrmCadastro::BtnAlterarClick()
{
    if (!cds_->isActive() || cds_->isEmpty()) return;
    modoEdicao();
    cds_->edit();
    edEmpresa->setFocus();
}

void TFrmCadastro::edEmpresaExit()
{
    // Leaving the editor matters only while form and dataset are both editing, since the code
    // below writes to the current row.
    if (!emEdicao_ || !editando()) return;
    const QString codigo = edEmpresa->text().trimmed();
    if (codigo.isEmpty()) return;

    bool achou = false;
    bool semTipo = false;
    QString crc, nomeCont;
    // Text that is not a plain number of up to nine digits skips the query and is treated like an
    // unknown code.
    if (soDigitos(codigo)) {
        fb::TransactionOptions o;
        o.readOnly = true;
        fb::Transaction tx(cds_->provider()->database(), o);
        fb::Statement st(tx);
        st.prepare(QStringLiteral("select EMPRESA, NOME, CODAUDESP, TIPO, CRC_CONT, NOME_CONT from TABEMPRESA "
                                  "where EMPRESA = ?"));
        st.setInt32(0, codigo.toInt());
        st.execute();
        if (st.fetch()) {
            achou = true;
            // A null kind and a blank one both count as undefined.
            semTipo = st.isNull(3) || st.asString(3).trimmed().isEmpty();
            crc = st.asString(4).trimmed();
            nomeCont = st.asString(5).trimmed();
        }
        st.close();
        tx.commit();
    }

    if (!achou) {
        // Field and editor are both emptied, so the rejected code cannot be confirmed by mistake,
        // and the entity list is offered instead.
        cds_->field(u"EMPRESA").clear();
        edEmpresa->clear();
        btnEntidadeClick();
        return;
    }
    if (semTipo) {
        ui::messageBox(QStringLiteral("Atenção!"),
                       QStringLiteral("Tipo da Entidade Não Definido!") + QChar(u'\r')
                           + QStringLiteral("Entre no módulo contas, no menu \"Cadastro Auxiliares\" - \"14-Entidades "
                                            "Contábeis\" - \"TIPO DE ENTIDADE\""),
                       ui::Icon::Warning);
        BtnCancelClick();
        // BtnCancelClick() has dropped the whole row, not just this field, so the writes below
        // must not follow.
        return;
    }
    // The CRC goes into a stored column and is saved with the row. The name below goes only into
    // the editor, because NOME_CONTABILISTA is calculated from CODIF_CONTABILISTA, which stays
    // required.
    cds_->field(u"CRC_CONTABILISTA").setAsString(crc);
    // What the entity records as its accountant is shown until a person is picked.
    edNomes[5]->setText(nomeCont);
}

void TFrmCadastro::btnEntidadeClick()
{
    const auto &pesquisa = pad::pesquisas().empresa;
    if (!pesquisa) return;
    const auto escolha = pesquisa(this);
    // The pick is written only while the dataset is being edited. After a cancelled dialog, or
    // when browsing, the row is left alone, yet the focus moves on.
    if (escolha && editando()) {
        cds_->field(u"EMPRESA").setAsInteger(escolha->codigo);
    }
    btnPesq[0]->setFocus();
}

void TFrmCadastro::btnPesqClick(int pessoa)
{
    const auto &pesquisa = pad::pesquisas().pessoa;
    if (pesquisa) {
        const auto escolha = pesquisa(this);
        // Only the code is stored: for index 2 it goes to CODIF_EMPRESA_PREST, while the name and
        // telephone come from calculaNomes().
        if (escolha && editando()) cds_->field(s(pessoas()[std::size_t(pessoa)].codif)).setAsInteger(escolha->codigo);
    }
    // Leads the user from one pick button to the next; index 6 has no successor, so the focus goes
    // to the notes.
    if (pessoa < 6) btnPesq[std::size_t(pessoa) + 1]->setFocus();
    else mmObs->setFocus();
}

void TFrmCadastro::BtnOkClick()
{
    if (!cds_->isActive()) return;
    // Has to come before the checks, which look at the fields and not at the editors.
    commitaEdicoes();
    struct Exigido {
        const char *campo;
        const char *mensagem;
    };
    // Checked in this order, with the people after these two. The first missing value ends the
    // attempt with a single message, before anything is posted.
    std::vector<Exigido> exigidos{{"SEQUENCIA", "Sequência deve ser informado!"},
                                  {"EMPRESA", "Entidade deve ser informada!"}};
    for (const Pessoa &p : pessoas()) exigidos.push_back({p.codif, p.mensagem});
    for (const Exigido &e : exigidos) {
        const data::Field f = cds_->field(s(e.campo));
        if (f.isNull() || f.asString().trimmed().isEmpty()) {
            ui::messageBox(QStringLiteral("Atenção"), s(e.mensagem), ui::Icon::Warning);
            return;
        }
    }

    // A row already posted by an earlier refused attempt is not posted again; applyUpdates() below
    // retries the pending change.
    if (editando()) cds_->post();
    // A refused row is rolled back at once and stays pending on the form, so that no
    // transaction is held open on the shared connection while the user corrects it.
    data::UpdateTransaction tx(cds_->provider()->database());
    int erros = 0;
    try {
        tx.start();
        erros = cds_->applyUpdates(0, tx);
        // Only a count of 0 leads to the commit; anything else falls through to the rollback.
        if (erros == 0) tx.commit();
    } catch (const std::exception &e) {
        // An exception from start, apply or commit counts as one error, so it takes the same way
        // out as a refused row.
        erros = 1;
        TrataErroBanco(QString::fromUtf8(e.what()));
    }
    if (erros != 0) {
        // start() itself may have failed, and then there is nothing to roll back.
        if (tx.inTransaction()) {
            try {
                // A failing rollback must not escape from the click handler; the form stays in
                // edit mode either way.
                tx.rollback();
            } catch (const std::exception &) {
            }
        }
        return; // still in edit mode
    }
    modoNavegacao();
    for (data::FieldBinding *b : bindings_) b->refresh();
}

void TFrmCadastro::BtnCancelClick()
{
    modoNavegacao();
    if (cds_->isActive()) {
        // cancel() drops the row being typed and cancelUpdates() those posted but not applied, as
        // after a refused confirmation. Both come before the rows are read again.
        cds_->cancel();
        cds_->cancelUpdates();
        reabre();
    }
    // The editors can show text that was never in the dataset, such as the accountant's name from
    // edEmpresaExit(), and it has to be replaced too.
    for (data::FieldBinding *b : bindings_) b->refresh();
}

void TFrmCadastro::BtnExcluirClick()
{
    if (!cds_->isActive() || cds_->isEmpty()) return;
    modoNavegacao();
    const ui::Button r = ui::messageBox(QStringLiteral("Aviso"), QStringLiteral("Deseja excluir Registro ?"),
                                        ui::Icon::Question, ui::Button::Yes | ui::Button::No);
    if (r == ui::Button::Yes) {
        // Removes the row from the client dataset only; the database changes when applyUpdates()
        // is committed below.
        cds_->deleteRecord();
        data::UpdateTransaction tx(cds_->provider()->database());
        int erros = 0;
        try {
            tx.start();
            erros = cds_->applyUpdates(0, tx);
            if (erros == 0) tx.commit();
        } catch (const std::exception &e) {
            erros = 1;
            TrataErroBanco(QString::fromUtf8(e.what()));
        }
        // Same pattern as in BtnOkClick(): roll back only if the transaction started, and let no
        // rollback error out.
        if (erros != 0 && tx.inTransaction()) {
            try {
                tx.rollback();
            } catch (const std::exception &) {
            }
        }
        // A refused deletion is withdrawn at once and the row returns, whereas a refused
        // confirmation stays pending for correction.
        if (erros != 0) cds_->cancelUpdates();
    }
    // Also reached after a No, so the grid shows the rows as the database has them in either case.
    reabre();
}

void TFrmCadastro::BtnSairClick()
{
    // QDialog sends Esc through reject() as well, so both ways out drop pending work alike.
    reject();
}

void TFrmCadastro::reject()
{
    // Whatever was being typed is dropped with the form; nothing stays pending in the
    // module's dataset for the next time.
    if (cds_->isActive() && (editando() || cds_->changeCount() > 0)) {
        cds_->cancel();
        cds_->cancelUpdates();
    }
    // Cleared before the dialog is hidden, because losing the focus can make edEmpresa report the
    // end of editing; edEmpresaExit() then returns at once instead of opening a lookup.
    emEdicao_ = false;
    QDialog::reject();
}
