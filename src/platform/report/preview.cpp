/*
 * Shows a built report on screen and lets the user page, search, print, save and mail it.
 * ReportViewer is the dialog with the buttons; it hands the document to ReportPreview, which owns
 * it and keeps the current page and the search hits. PageView draws the pages from a pointer to
 * that same document. Page changes from scrolling, buttons and search meet in
 * ReportPreview::makeCurrent, whose signal refreshes the page label. Positions are in millimetres
 * in the document and become pixels only in PageView and in findNext.
 */
#include "platform/report/preview.h"

#include "platform/report/mail.h"
#include "platform/report/render.h"
#include "platform/report/xlsx_export.h"
#include "platform/ui/messages.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPaintEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace rpt {
namespace {

constexpr int kGap = 16; // px between pages and around them

void tell(ui::MessageKind kind, const QString &text)
{
    ui::messageDialog(kind, text, ui::Button::Ok);
}

} // namespace

PageView::PageView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pageView"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(pal);
}

// The view keeps only the pointer, so the document must outlive its use here, and a changed
// document or zoom needs another call. The highlight is dropped because its page number and
// rectangle belong to the old pages.
void PageView::setDocument(const Document *doc, double zoom)
{
    doc_ = doc;
    zoom_ = zoom;
    highlight_ = TextHit{};
    relayout();
}

double PageView::pxPerMm() const
{
    // At 96 dpi and zoom 1 this is about 3.78 px per mm, so a page 210 mm wide becomes 794 px.
    return logicalDpiX() / 25.4 * zoom_;
}

void PageView::relayout()
{
    // rects_ holds one rectangle per page at the same index; pageRect, pageAt and paintEvent
    // depend on that. Two pages of 794 x 1123 px have their tops at 16 and 1155, and the widget
    // becomes 826 x 2294.
    rects_.clear();
    int width = 0, y = kGap;
    if (doc_) {
        for (const Page &p : doc_->pages) {
            const QSize s(qRound(p.size.width() * pxPerMm()), qRound(p.size.height() * pxPerMm()));
            rects_.emplace_back(QPoint(kGap, y), s);
            y += s.height() + kGap;
            width = std::max(width, s.width() + 2 * kGap);
        }
    }
    // The scroll area takes its range from this size, so it has to be set again whenever pages or
    // zoom change. Without pages a small empty square remains.
    setFixedSize(std::max(width, 2 * kGap), y);
    update();
}

QRect PageView::pageRect(int page) const
{
    if (page < 0 || page >= static_cast<int>(rects_.size())) return QRect();
    return rects_[static_cast<size_t>(page)];
}

int PageView::pageAt(int y) const
{
    for (int i = 0; i < static_cast<int>(rects_.size()); ++i)
        if (y < rects_[static_cast<size_t>(i)].bottom() + kGap) return i;
    // A position below the last page counts as the last page; without pages the answer is 0, which
    // pageRect then turns into an empty rectangle.
    return rects_.empty() ? 0 : static_cast<int>(rects_.size()) - 1;
}

void PageView::setHighlight(const TextHit &hit)
{
    highlight_ = hit;
    update();
}

void PageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (!doc_) return;
    const double k = pxPerMm();
    for (int i = 0; i < static_cast<int>(rects_.size()); ++i) {
        const QRect r = rects_[static_cast<size_t>(i)];
        // Pages outside the exposed area are skipped, which keeps scrolling through long reports
        // quick. The 4 px margin takes in the shadow, which is drawn 3 px beyond the page.
        if (!r.adjusted(0, 0, 4, 4).intersects(event->rect())) continue;
        painter.fillRect(r.translated(3, 3), QColor(60, 60, 60));
        painter.fillRect(r, Qt::white);
        // Shift and clip apply to one page; without the restore the next page would be drawn
        // relative to this one.
        painter.save();
        painter.translate(r.topLeft());
        painter.setClipRect(QRect(QPoint(0, 0), r.size()));
        // A default TextHit has page -1 and so matches no page, which is how the highlight is
        // switched off.
        paintPage(painter, doc_->pages[static_cast<size_t>(i)], k, highlight_.page == i ? highlight_.rect : QRectF());
        painter.restore();
    }
}

ReportPreview::ReportPreview(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("preview"));
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("pageScroll"));
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    view_ = new PageView;
    // The scroll area takes ownership of the view, which is why it is created without a parent.
    scroll_->setWidget(view_);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { followScroll(); });
}

// The document is stored before the view gets its address. Search state is reset with it, since
// old hits index into pages that are gone.
void ReportPreview::setDocument(Document doc, int zoomPercent)
{
    doc_ = std::move(doc);
    zoomPercent_ = zoomPercent;
    needle_.clear();
    hits_.clear();
    hitIndex_ = -1;
    view_->setDocument(&doc_, zoomPercent / 100.0);
    // No page has this number, so makeCurrent(0) emits its signal even when the previous document
    // was also on page 0.
    current_ = -1;
    makeCurrent(0);
}

void ReportPreview::makeCurrent(int page)
{
    // The inner max keeps the upper bound from falling below the lower one when there are no
    // pages, which std::clamp does not allow.
    page = std::clamp(page, 0, std::max(0, pageCount() - 1));
    // Scrolling within a page calls this over and over; the signal goes out only when the page
    // changes.
    if (page == current_) return;
    current_ = page;
    emit currentPageChanged(page);
}

void ReportPreview::setCurrentPage(int page)
{
    page = std::clamp(page, 0, std::max(0, pageCount() - 1));
    // setValue triggers followScroll at once. Near the end of the report the bar cannot move far
    // enough to bring a short last page to the top, and followScroll would then choose an earlier
    // page than the one asked for. The flag holds it back, and makeCurrent sets the requested page
    // afterwards.
    programmatic_ = true;
    scroll_->verticalScrollBar()->setValue(view_->pageRect(page).top() - kGap);
    programmatic_ = false;
    makeCurrent(page);
}

void ReportPreview::followScroll()
{
    if (programmatic_) return;
    // The page that holds the upper third of the window is the one being read.
    const int y = scroll_->verticalScrollBar()->value() + scroll_->viewport()->height() / 3;
    makeCurrent(view_->pageAt(y));
}

bool ReportPreview::findNext(const QString &needle)
{
    // A new needle runs the search again; the same needle only steps on through the hits already
    // found.
    if (needle != needle_) {
        needle_ = needle;
        hits_ = doc_.find(needle);
        // One before the first hit, so the increment below lands on index 0.
        hitIndex_ = -1;
    }
    if (hits_.empty()) {
        view_->setHighlight(TextHit{});
        return false;
    }
    // Wraps round after the last hit: with three hits, index 2 is followed by 0.
    hitIndex_ = (hitIndex_ + 1) % static_cast<int>(hits_.size());
    const TextHit &hit = hits_[static_cast<size_t>(hitIndex_)];
    view_->setHighlight(hit);
    const double k = view_->pxPerMm();
    // The hit's centre is in millimetres from its page's corner; scaled and added to the page's
    // corner it becomes a point in the view.
    const QPoint at = view_->pageRect(hit.page).topLeft() +
                      QPoint(qRound(hit.rect.center().x() * k), qRound(hit.rect.center().y() * k));
    programmatic_ = true;
    // The tall vertical margin brings the hit near the middle of the window: a viewport 600 px
    // high asks for 280 px above and below. The lower limit of 20 serves very small windows.
    scroll_->ensureVisible(at.x(), at.y(), 60, std::max(20, scroll_->viewport()->height() / 2 - 20));
    programmatic_ = false;
    makeCurrent(hit.page);
    return true;
}

const TextHit &ReportPreview::currentHit() const
{
    // Gives the returned reference something lasting to refer to while there is no hit. A
    // reference to a real hit holds only until the next search or document.
    static const TextHit none;
    return hitIndex_ >= 0 ? hits_[static_cast<size_t>(hitIndex_)] : none;
}

ReportViewer::ReportViewer(Document doc, const ViewerOptions &options, QWidget *parent)
    : QDialog(parent), options_(options)
{
    setObjectName(QStringLiteral("reportViewer"));
    // The title has to be read here, before the document is moved into the preview further down.
    setWindowTitle(doc.title.isEmpty() ? QStringLiteral("Visualização do relatório") : doc.title);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1000, 800);

    auto button = [this](const QString &name, const QString &text, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(tip);
        b->setAutoRaise(true);
        return b;
    };
    QToolButton *printButton = button(QStringLiteral("printButton"), QStringLiteral("Imprimir"), QStringLiteral("Imprimir o relatório"));
    QToolButton *saveButton = button(QStringLiteral("saveButton"), QStringLiteral("Salvar"),
                                     QStringLiteral("Salvar em PDF/A ou planilha"));
    QToolButton *mailButton = button(QStringLiteral("mailButton"), QStringLiteral("E-mail"),
                                     QStringLiteral("Enviar o relatório em PDF por e-mail"));
    mailButton->setVisible(options.mailEnabled);
    QToolButton *first = button(QStringLiteral("firstPageButton"), QStringLiteral("|<"), QStringLiteral("Primeira página"));
    QToolButton *previous = button(QStringLiteral("previousPageButton"), QStringLiteral("<"), QStringLiteral("Página anterior"));
    QToolButton *next = button(QStringLiteral("nextPageButton"), QStringLiteral(">"), QStringLiteral("Próxima página"));
    QToolButton *last = button(QStringLiteral("lastPageButton"), QStringLiteral(">|"), QStringLiteral("Última página"));
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("pageLabel"));
    searchEdit_ = new QLineEdit(this);
    searchEdit_->setObjectName(QStringLiteral("searchEdit"));
    searchEdit_->setPlaceholderText(QStringLiteral("Localizar texto"));
    searchEdit_->setClearButtonEnabled(true);
    searchEdit_->setMaximumWidth(240);
    QToolButton *searchButton = button(QStringLiteral("searchButton"), QStringLiteral("Localizar"),
                                       QStringLiteral("Localizar a próxima ocorrência (F3)"));
    searchStatus_ = new QLabel(this);
    searchStatus_->setObjectName(QStringLiteral("searchStatus"));
    QToolButton *closeButton = button(QStringLiteral("closeButton"), QStringLiteral("Fechar"), QStringLiteral("Fechar a visualização"));

    auto *bar = new QHBoxLayout;
    bar->addWidget(printButton);
    bar->addWidget(saveButton);
    bar->addWidget(mailButton);
    bar->addSpacing(12);
    bar->addWidget(first);
    bar->addWidget(previous);
    bar->addWidget(pageLabel_);
    bar->addWidget(next);
    bar->addWidget(last);
    bar->addSpacing(12);
    bar->addWidget(searchEdit_);
    bar->addWidget(searchButton);
    bar->addWidget(searchStatus_);
    bar->addStretch(1);
    bar->addWidget(closeButton);
    for (QWidget *w : {static_cast<QWidget *>(searchEdit_), static_cast<QWidget *>(searchButton),
                       static_cast<QWidget *>(searchStatus_)})
        w->setVisible(options.searchVisible);

    preview_ = new ReportPreview(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(preview_, 1);
    // This emits currentPageChanged before the label is connected to it, so the constructor calls
    // updatePageLabel itself at the end.
    preview_->setDocument(std::move(doc), options.zoomPercent);

    connect(printButton, &QToolButton::clicked, this, &ReportViewer::print);
    connect(saveButton, &QToolButton::clicked, this, &ReportViewer::saveWithDialog);
    connect(mailButton, &QToolButton::clicked, this, &ReportViewer::sendByMail);
    connect(closeButton, &QToolButton::clicked, this, &QDialog::accept);
    connect(first, &QToolButton::clicked, this, [this] { preview_->setCurrentPage(0); });
    // Stepping past either end needs no check here, because setCurrentPage clamps the page number.
    connect(previous, &QToolButton::clicked, this, [this] { preview_->setCurrentPage(preview_->currentPage() - 1); });
    connect(next, &QToolButton::clicked, this, [this] { preview_->setCurrentPage(preview_->currentPage() + 1); });
    connect(last, &QToolButton::clicked, this, [this] { preview_->setCurrentPage(preview_->pageCount() - 1); });
    connect(searchButton, &QToolButton::clicked, this, &ReportViewer::search);
    connect(searchEdit_, &QLineEdit::returnPressed, this, &ReportViewer::search);
    auto *f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(f3, &QShortcut::activated, this, &ReportViewer::search);
    connect(preview_, &ReportPreview::currentPageChanged, this, [this] { updatePageLabel(); });
    updatePageLabel();
    // The size set at the top still matters: it is what the window returns to when the user leaves
    // the maximized state.
    if (options.maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void ReportViewer::updatePageLabel()
{
    pageLabel_->setText(QStringLiteral("Página %1 de %2").arg(preview_->currentPage() + 1).arg(preview_->pageCount()));
}

void ReportViewer::search()
{
    const QString needle = searchEdit_->text();
    if (needle.isEmpty()) {
        searchStatus_->clear();
        return;
    }
    searchStatus_->setText(preview_->findNext(needle) ? QString() : QStringLiteral("Texto não encontrado"));
}

void ReportViewer::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(preview_->document().title);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, preview_->pageCount());
    if (dialog.exec() != QDialog::Accepted) return;
    // Errors from printing become a message here, since an exception must not leave a slot and
    // pass through Qt's event loop.
    try {
        printDocument(preview_->document(), printer);
    } catch (const std::exception &e) {
        tell(ui::MessageKind::Error, QString::fromUtf8(e.what()));
    }
}

void ReportViewer::saveWithDialog()
{
    const QString pdfFilter = QStringLiteral("Documento PDF/A (*.pdf)");
    const QString xlsxFilter = QStringLiteral("Planilha do Excel (*.xlsx)");
    const bool pdfFirst = options_.defaultFile == FileKind::Pdf;
    // Goes into the dialog as the preselected filter and comes back as the one the user chose.
    QString selected = pdfFirst ? pdfFilter : xlsxFilter;
    QString name = preview_->document().title.trimmed();
    if (name.isEmpty()) name = QStringLiteral("Relatorio");
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]+")), QStringLiteral("_"));
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Salvar relatório"),
                                                      name + (pdfFirst ? ".pdf" : ".xlsx"),
                                                      pdfFirst ? pdfFilter + ";;" + xlsxFilter : xlsxFilter + ";;" + pdfFilter,
                                                      &selected);
    if (path.isEmpty()) return;
    // The filter decides first, but a typed ending overrules it: "vendas.xlsx" is saved as a
    // spreadsheet even with the PDF filter selected.
    FileKind kind = selected == xlsxFilter ? FileKind::Spreadsheet : FileKind::Pdf;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx")) kind = FileKind::Spreadsheet;
    else if (suffix == QLatin1String("pdf")) kind = FileKind::Pdf;
    QString target = path;
    // Any other ending is taken as part of the name, so "vendas.01" under the PDF filter becomes
    // "vendas.01.pdf".
    if (suffix != QLatin1String("pdf") && suffix != QLatin1String("xlsx"))
        target += kind == FileKind::Pdf ? QStringLiteral(".pdf") : QStringLiteral(".xlsx");
    // The order of the conditions matters: the file is opened only after saveAs has succeeded.
    if (saveAs(target, kind) && kind == FileKind::Spreadsheet && options_.openSpreadsheetAfterExport)
        QDesktopServices::openUrl(QUrl::fromLocalFile(target));
}

// Writes the pages shown on screen to the path as given. A failure has already been reported to
// the user when this returns false, so callers need no message of their own.
bool ReportViewer::saveAs(const QString &path, FileKind kind)
{
    try {
        if (kind == FileKind::Pdf) {
            writePdf(preview_->document(), path, options_.settings.makerName);
        } else {
            SpreadsheetOptions o;
            o.author = options_.settings.makerName;
            o.application = options_.settings.spreadsheetApplication;
            writeXlsx(preview_->document(), path, o);
        }
        return true;
    } catch (const std::exception &e) {
        tell(ui::MessageKind::Error, QStringLiteral("Não foi possível salvar o relatório.\r%1").arg(QString::fromUtf8(e.what())));
        return false;
    }
}

void ReportViewer::sendByMail()
{
    QString error;
    // The error text is filled in only for Failed; a missing mail program has its own message,
    // which offers saving as PDF instead.
    switch (sendPdfByMail(preview_->document(), options_.settings.makerName, options_.mailProgram, &error)) {
    case MailResult::Started:
        break;
    case MailResult::NoMailProgram:
        tell(ui::MessageKind::Warning,
             QStringLiteral("Não foi encontrado um programa de e-mail nesta estação.\r"
                            "Salve o relatório em PDF e anexe o arquivo à mensagem no seu programa de e-mail."));
        break;
    case MailResult::Failed:
        tell(ui::MessageKind::Error, QStringLiteral("Não foi possível enviar o relatório por e-mail.\r%1").arg(error));
        break;
    }
}

} // namespace rpt
