#pragma once
// The PAD data module shared by the PAD export and the previous-period files and imports.

#include <QObject>

class TdmGeralLumadex;

class TdmPAD : public QObject {
    Q_OBJECT
public:
    explicit TdmPAD(QObject *owner = nullptr);
    ~TdmPAD() override;

    // The private court-file data module (its entity filter is the run's own).
    TdmGeralLumadex *dmGeral() const { return FdmGeral; }

private:
    void DataModuleCreate();
    void DataModuleDestroy();

    TdmGeralLumadex *FdmGeral = nullptr;
};

// The process-wide instance, created at start-up.
extern TdmPAD *dmPAD;
