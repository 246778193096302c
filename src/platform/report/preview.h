#pragma once
// The report preview: pages one under the other at 100 %, text search that marks each hit and
// makes its page current, and the viewer window with print, save (PDF/A or spreadsheet) and e-mail.

#include "platform/report/output_settings.h"
#include "platform/report/page.h"

#include <QDialog>
#include <QWidget>

class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;

namespace rpt {

class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget *parent = nullptr);
    void setDocument(const Document *doc, double zoom);
    double pxPerMm() const;
    QRect pageRect(int page) const;
    int pageAt(int y) const;
    void setHighlight(const TextHit &hit);
    const TextHit &highlight() const { return highlight_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();

    const Document *doc_ = nullptr;
    double zoom_ = 1.0;
    std::vector<QRect> rects_;
    TextHit highlight_;
};

class ReportPreview : public QWidget {
    Q_OBJECT
public:
    explicit ReportPreview(QWidget *parent = nullptr);

    void setDocument(Document doc, int zoomPercent = 100);
    const Document &document() const { return doc_; }
    int pageCount() const { return static_cast<int>(doc_.pages.size()); }
    int zoomPercent() const { return zoomPercent_; }
    bool continuous() const { return true; }

    // 0-based.
    int currentPage() const { return current_; }
    void setCurrentPage(int page);

    // Moves to the next text that contains the needle (from the first one when the needle changes,
    // round again after the last). False when no text contains it.
    bool findNext(const QString &needle);
    const TextHit &currentHit() const;

signals:
    void currentPageChanged(int page);

private:
    void followScroll();
    void makeCurrent(int page);

    QScrollArea *scroll_;
    PageView *view_;
    Document doc_;
    int zoomPercent_ = 100;
    int current_ = 0;
    bool programmatic_ = false;
    QString needle_;
    std::vector<TextHit> hits_;
    int hitIndex_ = -1;
};

class ReportViewer : public QDialog {
    Q_OBJECT
public:
    ReportViewer(Document doc, const ViewerOptions &options, QWidget *parent = nullptr);

    ReportPreview *preview() const { return preview_; }
    const ViewerOptions &options() const { return options_; }

    // The toolbar's actions; the dialogs they open are left out of the save and mail steps so
    // that they can be driven directly.
    void print();
    void saveWithDialog();
    bool saveAs(const QString &path, FileKind kind);
    void sendByMail();
    void search();

private:
    void updatePageLabel();

    ViewerOptions options_;
    ReportPreview *preview_;
    QLineEdit *searchEdit_;
    QLabel *searchStatus_;
    QLabel *pageLabel_;
};

} // namespace rpt
