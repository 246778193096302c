#pragma once
// The LicitaCon data module. It works through a court-file data module of its own, so that its
// entity filter never disturbs the one of the PAD export or of the program.

#include <QObject>

class TdmGeralLumadex;

class TdmLicitacon : public QObject {
    Q_OBJECT
public:
    explicit TdmLicitacon(QObject *owner = nullptr);
    ~TdmLicitacon() override;

    // The private court-file data module.
    TdmGeralLumadex *dmGeral() const { return FdmGeral; }

private:
    void DataModuleCreate();
    void DataModuleDestroy();

    TdmGeralLumadex *FdmGeral = nullptr;
};

// The process-wide instance, created at start-up.
extern TdmLicitacon *dmLicitacon;
