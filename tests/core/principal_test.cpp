#include "core/aguardevista.h"
#include "core/fundo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Which backdrops are busy, as a row of 0/1 from the first to the fifth.
QString backdropsBusy()
{
    QString s;
    for (bool b : {FrmFundo != nullptr, FrmFundo2 != nullptr, FrmFundo3 != nullptr, FrmFundo4 != nullptr,
                   FrmFundo5 != nullptr})
        s += b ? u'1' : u'0';
    return s;
}

// A dialog that, once on screen, notes the busy backdrops, opens the next level over a backdrop
// and closes with the result that call gave.
class Level : public QDialog {
public:
    Level(int depth, int deepest, std::vector<QString> &busy, std::vector<int> &results, std::vector<int> &shown)
        : depth_(depth), deepest_(deepest), busy_(busy), results_(results), shown_(shown)
    {
    }

protected:
    void showEvent(QShowEvent *e) override
    {
        QDialog::showEvent(e);
        shown_.push_back(depth_);
        QTimer::singleShot(0, this, [this] {
            busy_.push_back(backdropsBusy());
            if (depth_ < deepest_) {
                Level next(depth_ + 1, deepest_, busy_, results_, shown_);
                results_.push_back(ExibeModalComFundo(&next));
            }
            accept();
        });
    }

private:
    int depth_, deepest_;
    std::vector<QString> &busy_;
    std::vector<int> &results_;
    std::vector<int> &shown_;
};

} // namespace

TEST(Backdrops, NestedFormsTakeTheNextFreeBackdropAndTheSixthIsRefused)
{
    std::vector<QString> busy;
    std::vector<int> results, shown;
    Level first(1, 6, busy, results, shown);
    const int r = ExibeModalComFundo(&first);

    EXPECT_EQ(r, mrOk);
    EXPECT_EQ(busy, (std::vector<QString>{"10000", "11000", "11100", "11110", "11111"}));
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5})); // the sixth level never appears
    // Innermost call first: the refused sixth level gives 0, each shown level its Ok.
    EXPECT_EQ(results, (std::vector<int>{0, mrOk, mrOk, mrOk, mrOk}));
    EXPECT_EQ(backdropsBusy(), "00000");
}

TEST(Backdrops, CoverTheWorkAreaAndPassTheFormsResultOn)
{
    struct Case {
        int done; // what the form ends with
        int expected;
    };
    for (const Case c : {Case{QDialog::Accepted, mrOk}, Case{QDialog::Rejected, mrCancel}, Case{7, 7}}) {
        QDialog form;
        QRect backdrop;
        Qt::WindowFlags flags;
        double opacity = 0;
        QTimer::singleShot(150, &form, [&] {
            ASSERT_NE(FrmFundo, nullptr);
            backdrop = FrmFundo->geometry();
            flags = FrmFundo->windowFlags();
            opacity = FrmFundo->windowOpacity();
            form.done(c.done);
        });
        EXPECT_EQ(ExibeModalComFundo(&form), c.expected) << c.done;
        EXPECT_EQ(backdrop.topLeft(), QPoint(0, 0));
        EXPECT_EQ(backdrop.size(), QGuiApplication::primaryScreen()->availableGeometry().size());
        EXPECT_TRUE(flags & Qt::FramelessWindowHint);
        EXPECT_NEAR(opacity, 200.0 / 255.0, 0.01);
        EXPECT_EQ(FrmFundo, nullptr);
    }
}

TEST(WaitForm, ShowsTheGaugeOnlyForARealRange)
{
    TfrmAguardeVista f;
    EXPECT_EQ(f.size(), QSize(187, 45));
    EXPECT_TRUE(f.windowFlags() & Qt::FramelessWindowHint);
    f.lblCaption->setText(QStringLiteral("Calculando"));
    f.show();
    EXPECT_FALSE(f.PROGRESS->isVisible()); // range 0 to 1: nothing to show
    EXPECT_EQ(f.lblCaption->text(), QStringLiteral("Aguarde..."));
    f.hide();

    f.PROGRESS->Initialize(0, 50);
    f.PROGRESS->SetMaxValue(-3); // not above the minimum: ignored
    f.PROGRESS->Add(80);
    EXPECT_EQ(f.PROGRESS->MaxValue(), 50);
    EXPECT_EQ(f.PROGRESS->Progress(), 50);
    f.show();
    EXPECT_TRUE(f.PROGRESS->isVisible());
}
