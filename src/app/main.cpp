#include "app/programa.h"
#include "core/principal.h"
#include "core/uappexception.h"

#include <QApplication>

namespace {

// Nothing an event handler throws may escape into the event loop: it goes to the
// application's exception handler, and the loop goes on.
class Aplicacao : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receptor, QEvent *evento) override
    {
        try {
            return QApplication::notify(receptor, evento);
        } catch (...) {
            TrataExcecaoNaoTratada(receptor, std::current_exception());
            return false;
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    Aplicacao app(argc, argv);
    return runProgram(QCoreApplication::arguments().mid(1), &CriaFrmPrincipalRS);
}
